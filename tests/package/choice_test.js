'use strict';
// Which image the npm package gives, for what each kind of process on each
// kind of Windows is told: node choice_test.js PACKAGE_SOURCES FOLDERS_JSON
// The package's modules (PACKAGE_SOURCES, release/npm) are run from a
// folder of their own with the folders.json that the build writes, as the
// package holds them.
// The variables are those that Windows sets (and that Wine sets alike):
// PROCESSOR_ARCHITECTURE is the process's own architecture,
// PROCESSOR_ARCHITEW6432 the system's for a 32-bit process under WoW64, and
// PROCESSOR_IDENTIFIER the processor's description, which no emulation
// changes.
const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const path = require('node:path');

const fs = require('node:fs');
const os = require('node:os');
const sources = fs.mkdtempSync(path.join(os.tmpdir(), 'plainsh-package-'));
process.on('exit', () => fs.rmSync(sources, { recursive: true, force: true }));
for (const name of fs.readdirSync(process.argv[2]).filter((name) => name.endsWith('.js'))) {
  fs.copyFileSync(path.join(process.argv[2], name), path.join(sources, name));
}
fs.copyFileSync(process.argv[3], path.join(sources, 'folders.json'));
const { images, statusImages, shellFor, systemArchitecture, windowsIsX64 } =
  require(path.join(sources, 'images.js'));

const ARM = 'ARMv8 (64-bit) Family 8 Model 1 Revision 201, Qualcomm Technologies Inc';
const INTEL = 'Intel64 Family 6 Model 154 Stepping 3, GenuineIntel';
const AMD = 'AMD64 Family 25 Model 33 Stepping 0, AuthenticAMD';
const X86 = 'x86 Family 6 Model 15 Stepping 11, GenuineIntel';

const cases = [
  ['arm64 Node.js on ARM64', 'arm64',
   { PROCESSOR_ARCHITECTURE: 'ARM64', PROCESSOR_IDENTIFIER: ARM }, 'arm64'],
  ['x64 Node.js emulated on ARM64: told AMD64', 'x64',
   { PROCESSOR_ARCHITECTURE: 'AMD64', PROCESSOR_IDENTIFIER: ARM }, 'arm64'],
  ['ia32 Node.js emulated on ARM64, under WoW64', 'ia32',
   { PROCESSOR_ARCHITECTURE: 'x86', PROCESSOR_ARCHITEW6432: 'ARM64', PROCESSOR_IDENTIFIER: ARM }, 'arm64'],
  ['x64 Node.js on x64, Intel', 'x64',
   { PROCESSOR_ARCHITECTURE: 'AMD64', PROCESSOR_IDENTIFIER: INTEL }, 'x64'],
  ['x64 Node.js on x64, AMD', 'x64',
   { PROCESSOR_ARCHITECTURE: 'AMD64', PROCESSOR_IDENTIFIER: AMD }, 'x64'],
  ['ia32 Node.js on x64, under WoW64', 'ia32',
   { PROCESSOR_ARCHITECTURE: 'x86', PROCESSOR_ARCHITEW6432: 'AMD64', PROCESSOR_IDENTIFIER: INTEL }, 'x64'],
  ['ia32 Node.js on 32-bit Windows', 'ia32',
   { PROCESSOR_ARCHITECTURE: 'x86', PROCESSOR_IDENTIFIER: X86 }, 'i386'],
  ['the values in another case', 'ia32',
   { PROCESSOR_ARCHITECTURE: 'X86', PROCESSOR_ARCHITEW6432: 'amd64' }, 'x64'],
  ['no processor description: as told', 'x64',
   { PROCESSOR_ARCHITECTURE: 'AMD64' }, 'x64'],
  ['Windows on ARM64 whatever the process says', 'ia32',
   { PROCESSOR_ARCHITECTURE: 'ARM64' }, 'arm64'],
  ['no variables: the process\'s own, arm64', 'arm64', {}, 'arm64'],
  ['no variables: the process\'s own, x64', 'x64', {}, 'x64'],
  ['no variables: the process\'s own, ia32', 'ia32', {}, 'i386'],
  ['empty variables count as none', 'x64',
   { PROCESSOR_ARCHITECTURE: '', PROCESSOR_ARCHITEW6432: '' }, 'x64'],
];

for (const [why, arch, env, want] of cases) {
  assert.equal(systemArchitecture(env, arch), want, why);
  assert.equal(windowsIsX64(env, arch), want === 'x64', `${why}: windowsIsX64`);
  console.log(`ok: ${why}: ${want}`);
}

// The package's main module goes by its process's own system, environment
// and architecture: the child is each row's process, whatever this machine
// is.
const AS_ROW = "Object.defineProperty(process, 'arch', { value: process.argv[2] });" +
  "Object.defineProperty(process, 'platform', { value: process.argv[3] });" +
  'process.stdout.write(require(process.argv[1]))';
// require('plainsh/status') chooses plainsh-status.exe in the same way.
for (const [module, table] of [['index.js', images], ['status.js', statusImages]]) {
  for (const [why, arch, env, want] of cases) {
    const child = childProcess.spawnSync(process.execPath,
      ['-e', AS_ROW, path.join(sources, module), arch, 'win32'],
      { env: { PATH: process.env.PATH, ...env }, encoding: 'utf8' });
    assert.equal(child.status, 0, child.stderr);
    assert.equal(child.stdout, table[want], `${module}, ${why}`);
  }
}
console.log(`ok: require('plainsh') gives images.NAME, and require('plainsh/status') statusImages.NAME, for each case`);
// Each image once, in the folder named as PROCESSOR_ARCHITECTURE names its
// Windows: release.json's platforms.
const FOLDERS = Object.fromEntries(
  JSON.parse(fs.readFileSync(path.join(__dirname, '..', '..', 'release.json'), 'utf8')).platforms
    .map(({ image, package: folder }) => [image, folder]));
for (const [table, program] of [[images, 'plainsh.exe'], [statusImages, 'plainsh-status.exe']]) {
  assert.deepEqual(Object.keys(table), ['i386', 'x64', 'arm64']);
  for (const [name, image] of Object.entries(table)) {
    assert.equal(image, path.join(sources, FOLDERS[name], program), name);
  }
}
console.log('ok: each program of each image sits in the folder that PROCESSOR_ARCHITECTURE names');

// On Linux and macOS each module is the sh script of its name, whatever the
// variables say: the images are for Windows.
for (const platform of ['linux', 'darwin']) {
  for (const [module, script, table] of [['index.js', 'plainsh', images],
    ['status.js', 'plainsh-status', statusImages]]) {
    const want = path.join(sources, script);
    assert.equal(shellFor(table, script, platform, { PROCESSOR_ARCHITECTURE: 'AMD64' }, 'x64'), want);
    const child = childProcess.spawnSync(process.execPath,
      ['-e', AS_ROW, path.join(sources, module), 'x64', platform],
      { env: { PATH: process.env.PATH }, encoding: 'utf8' });
    assert.equal(child.status, 0, child.stderr);
    assert.equal(child.stdout, want, `${module} on ${platform}`);
  }
}
console.log('ok: on Linux and macOS, require(\'plainsh\') and require(\'plainsh/status\') are the sh scripts');
