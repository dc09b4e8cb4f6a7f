/** The absolute path of the plainsh.exe that suits this Windows. */
declare const plainsh: string;
export = plainsh;
