/**
 * The absolute path of the plainsh.exe that suits this Windows; on Linux
 * and macOS, of the package's sh script, which runs the command as sh.
 */
declare const plainsh: string;
export = plainsh;
