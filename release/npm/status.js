'use strict';
// The absolute path of the plainsh-status.exe that suits the Windows this
// runs on: plainsh.exe that ends with its command's own exit status, so
// that a command that fails fails its caller too:
// `spawnSync(command, { shell: require('plainsh/status') }).status`.
// It is chosen as index.js chooses plainsh.exe, and is the package's sh
// script on Linux and macOS.
const { statusImages, shellFor } = require('./images.js');

module.exports = shellFor(statusImages, 'plainsh-status');
