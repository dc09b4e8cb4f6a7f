'use strict';
// The absolute path of the plainsh.exe that suits the Windows this runs on,
// to be given as a shell: `spawn(command, { shell: require('plainsh') })`.
// The arm64 image on Windows on ARM64, the x64 image on 64-bit x64
// Windows, the i386 image elsewhere. It goes by the system's architecture,
// not this process's: a 32-bit Node.js on 64-bit Windows gets the 64-bit
// image, and an x64 or ia32 Node.js emulated on ARM64 the arm64 one.
// Elsewhere it is the package's sh script, which runs the command as sh.
const { images, shellFor } = require('./images.js');

module.exports = shellFor(images, 'plainsh');
