/** The absolute path of each plainsh.exe in the package. */
export declare const images: {
  readonly i386: string;
  readonly x64: string;
  readonly arm64: string;
};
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
