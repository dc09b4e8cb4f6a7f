/** The absolute path of each plainsh.exe in the package. */
export declare const images: { readonly i386: string; readonly x64: string };
/** Whether this Windows is 64-bit x64, whatever this process is. */
export declare function windowsIsX64(
  env?: Record<string, string | undefined>,
  arch?: string,
): boolean;
