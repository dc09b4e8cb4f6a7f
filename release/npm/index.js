'use strict';
// The absolute path of the plainsh.exe that suits the Windows this runs on,
// to be given as a shell: `spawn(command, { shell: require('plainsh') })`.
// The x64 image where Windows is 64-bit x64, the i386 image elsewhere. It
// goes by the system's architecture, not this process's: a 32-bit Node.js
// on 64-bit Windows gets the x64 image too.
const { images, windowsIsX64 } = require('./images.js');

module.exports = windowsIsX64() ? images.x64 : images.i386;
