/**
 * The absolute path of the plainsh-status.exe that suits this Windows: it
 * ends with the command's own exit status.
 */
declare const plainshStatus: string;
export = plainshStatus;
