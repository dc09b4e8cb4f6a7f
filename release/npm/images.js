'use strict';
// Each image's absolute path, of plainsh.exe and of plainsh-status.exe,
// and how the package chooses between them.
const path = require('node:path');

// Each image's folder in the package, by the image's name (i386, x64,
// arm64), named as PROCESSOR_ARCHITECTURE names its Windows: the build
// writes folders.json from its table of platforms.
const FOLDERS = require('./folders.json');

function imagesOf(program) {
  return Object.freeze(Object.fromEntries(Object.entries(FOLDERS).map(
    ([image, folder]) => [image, path.join(__dirname, folder, program)])));
}

// plainsh.exe ends with 0 once its command has run; plainsh-status.exe
// ends with the command's own status.
const images = imagesOf('plainsh.exe');
const statusImages = imagesOf('plainsh-status.exe');

// The architecture of this Windows, whatever this process's own is, as
// the image for it: 'i386', 'x64' or 'arm64'. Windows tells every process
// its own architecture in PROCESSOR_ARCHITECTURE, and a 32-bit process
// under WoW64 the system's in PROCESSOR_ARCHITEW6432 (AMD64 or ARM64). An
// x64 process emulated on ARM64 is told AMD64 and has no
// PROCESSOR_ARCHITEW6432 (the system's own calls tell it AMD64 too, all
// but IsWow64Process2), but PROCESSOR_IDENTIFIER, the processor's own
// description, still says "ARMv8 (64-bit) ..." there. Without the
// variables, the process's own architecture serves.
function systemArchitecture(env = process.env, arch = process.arch) {
  const system = (env.PROCESSOR_ARCHITEW6432 || env.PROCESSOR_ARCHITECTURE || '')
    .toUpperCase();
  const processor = (env.PROCESSOR_IDENTIFIER || '').toUpperCase();
  if (system === 'ARM64' || (system === 'AMD64' && processor.startsWith('ARM'))) {
    return 'arm64';
  }
  if (system === 'AMD64') {
    return 'x64';
  }
  if (system) {
    return 'i386';
  }
  return arch === 'arm64' || arch === 'x64' ? arch : 'i386';
}

// The shell that a command of this system is given: on Windows the image
// of TABLE for its architecture, elsewhere the sh script NAME, which hands
// the command to the system's sh as it is. The images serve under Wine.
function shellFor(table, name, platform = process.platform, env = process.env,
  arch = process.arch) {
  return platform === 'win32' ? table[systemArchitecture(env, arch)] : path.join(__dirname, name);
}

// Whether this Windows is 64-bit x64 (not ARM64), whatever this process is.
function windowsIsX64(env = process.env, arch = process.arch) {
  return systemArchitecture(env, arch) === 'x64';
}

module.exports = { images, statusImages, shellFor, systemArchitecture, windowsIsX64 };
