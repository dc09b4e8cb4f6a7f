/** The absolute path of an image for each architecture. */
export interface Images {
  readonly i386: string;
  readonly x64: string;
  readonly arm64: string;
}
/** Each plainsh.exe in the package: it ends with 0 once the command has run. */
export declare const images: Images;
/** Each plainsh-status.exe: it ends with the command's own exit status. */
export declare const statusImages: Images;
/** This Windows's architecture, whatever this process's own, as its image. */
export declare function systemArchitecture(
  env?: Record<string, string | undefined>,
  arch?: string,
): 'i386' | 'x64' | 'arm64';
/** Whether this Windows is 64-bit x64, whatever this process is. */
export declare function windowsIsX64(
  env?: Record<string, string | undefined>,
  arch?: string,
): boolean;
/**
 * The shell for a command on this system: on Windows the image of `table`
 * for its architecture, on Linux and macOS the package's sh script `name`,
 * which runs the command as the system's sh does.
 */
export declare function shellFor(
  table: Images,
  name: 'plainsh' | 'plainsh-status',
  platform?: string,
  env?: Record<string, string | undefined>,
  arch?: string,
): string;
