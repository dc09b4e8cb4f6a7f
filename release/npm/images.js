'use strict';
// Each image's absolute path, and how the package chooses between them.
const path = require('node:path');

const images = Object.freeze({
  i386: path.join(__dirname, 'i386', 'plainsh.exe'),
  x64: path.join(__dirname, 'x64', 'plainsh.exe'),
});

// Windows tells a 32-bit process on 64-bit Windows the system's
// architecture in PROCESSOR_ARCHITEW6432, and every process its own in
// PROCESSOR_ARCHITECTURE.
function windowsIsX64(env = process.env, arch = process.arch) {
  const system = env.PROCESSOR_ARCHITEW6432 || env.PROCESSOR_ARCHITECTURE;
  return system ? system.toUpperCase() === 'AMD64' : arch === 'x64';
}

module.exports = { images, windowsIsX64 };
