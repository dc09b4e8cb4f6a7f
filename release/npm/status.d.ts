/**
 * The absolute path of the plainsh-status.exe that suits this Windows: it
 * ends with the command's own exit status. On Linux and macOS, of the
 * package's sh script, which runs the command as sh.
 */
declare const plainshStatus: string;
export = plainshStatus;
