// The README's committed files on a Linux member's machine, or a Linux CI:
// a project with plainsh's package, a dependency with an install script and
// one with a bin, and the lines that run its scripts through plainsh on
// Windows. Here the same lines must install and run the scripts as the
// manager's own default shell does. Run by a Linux node:
//   node team_test.js MANAGER CLI PACKAGE FIXTURES WORK
// MANAGER is a key of recipes.js's RECIPES (npm, npm11, ..., pnpm12), CLI
// that manager's program: a script that this node runs, or a program of
// its own. The project is written in WORK/origin with its lock file, and
// installed, as a fresh clone is, in WORK/clone.
'use strict';
const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { RECIPE_SHELL, RECIPES, packageOf, recipeFile } = require('./recipes.js');

const [manager, cli, packageTarball, fixturesDir, workDir] = process.argv.slice(2);
const tool = manager.replace(/\d+$/, '');
const recipe = RECIPES[manager];


const DEPENDENCIES = ['with-install-script-1.0.0.tgz', 'with-bin-1.0.0.tgz'];
const SCRIPTS = {
  pass: 'echo passing',
  fail: 'echo failing; exit 3',
  bin: 'with-bin "a b" c',
};

// No registry, and every cache, store, setting and temporary file of the
// run in WORK: the managers find nothing of this machine's, and leave it
// nothing (yarn 1 leaves a folder of shims in the temporary folder for
// each script it runs).
const NO_REGISTRY = 'http://127.0.0.1:9/';
const home = path.join(workDir, 'home');
const env = {
  PATH: `${path.dirname(process.execPath)}:/usr/bin:/bin`,
  HOME: home,
  XDG_CONFIG_HOME: path.join(home, '.config'),
  XDG_CACHE_HOME: path.join(home, '.cache'),
  XDG_DATA_HOME: path.join(home, '.local', 'share'),
  XDG_STATE_HOME: path.join(home, '.local', 'state'),
  TMPDIR: path.join(home, 'tmp'),
  npm_config_registry: NO_REGISTRY,
  npm_config_update_notifier: 'false',
  YARN_CACHE_FOLDER: path.join(home, 'yarn-cache'),
  COREPACK_ENABLE_STRICT: '0',
};

function run(folder, args) {
  const [program, words] = cli.endsWith('.js') || cli.endsWith('.cjs') || cli.endsWith('.mjs')
    ? [process.execPath, [cli, ...args]] : [cli, args];
  const result = childProcess.spawnSync(program, words, { cwd: folder, env, encoding: 'utf8', timeout: 300000 });
  return { ...result, said: `${result.stdout}${result.stderr}`.trim() };
}

function checked(result, what) {
  assert.equal(result.status, 0, `${what}: status ${result.status}; ${result.said}`);
  return result;
}

function writeProject(folder) {
  fs.rmSync(folder, { recursive: true, force: true });
  fs.mkdirSync(path.join(folder, 'deps'), { recursive: true });
  const devDependencies = {};
  for (const tarball of [packageTarball, ...DEPENDENCIES.map((file) => path.join(fixturesDir, file))]) {
    const file = path.basename(tarball);
    fs.copyFileSync(tarball, path.join(folder, 'deps', file));
    devDependencies[packageOf(file)] = `file:deps/${file}`;
  }
  const scripted = ['with-install-script-1.0.0.tgz'];
  fs.writeFileSync(path.join(folder, 'package.json'), JSON.stringify({
    name: `plainsh-${manager}-team`, version: '1.0.0', private: true, scripts: SCRIPTS,
    devDependencies, ...(recipe.manifest && recipe.manifest(scripted)),
  }, null, 2));
  const [file, text] = recipeFile(manager, RECIPE_SHELL[tool]);
  fs.writeFileSync(path.join(folder, file), text);
  for (const [file, text] of Object.entries(recipe.files ? recipe.files(scripted) : {})) {
    fs.appendFileSync(path.join(folder, file), text);
  }
}

function main() {
  fs.mkdirSync(env.TMPDIR, { recursive: true });
  const origin = path.join(workDir, 'origin');
  const clone = path.join(workDir, 'clone');
  writeProject(origin);
  checked(run(origin, recipe.lock), `${manager} ${recipe.lock.join(' ')}`);
  fs.rmSync(clone, { recursive: true, force: true });
  fs.cpSync(origin, clone, { recursive: true, filter: (source) => path.basename(source) !== 'node_modules' });
  console.log(`ok: ${manager}: the lock file written, and the project cloned without node_modules`);

  const install = recipe.installElsewhere || recipe.install;
  checked(run(clone, install), `${manager} ${install.join(' ')}`);
  const record = JSON.parse(fs.readFileSync(path.join(clone, 'node_modules', 'with-install-script', 'installed.json'), 'utf8'));
  assert.deepEqual(record.argv, ['%OS%', 'a b'], 'the install script\'s arguments, as sh reads them');
  console.log(`ok: ${manager} ${install.join(' ')}: the install script ran, through sh: ${JSON.stringify(record.argv)}`);

  // The plain install, the option forgotten, in a clone of its own: npm
  // stops, naming plainsh's path, and runs no install script; pnpm 11 and
  // 12 run it through the line's sh script, which here is sh.
  if (recipe.without) {
    const bare = path.join(workDir, 'clone-without');
    fs.rmSync(bare, { recursive: true, force: true });
    fs.cpSync(origin, bare, { recursive: true, filter: (source) => path.basename(source) !== 'node_modules' });
    const plain = run(bare, recipe.without);
    const ran = fs.existsSync(path.join(bare, 'node_modules', 'with-install-script', 'installed.json'));
    const what = `${manager} ${recipe.without.join(' ')}, the option forgotten`;
    if (recipe.withoutGives === 'ENOENT') {
      assert.notEqual(plain.status, 0, `${what}: ${plain.said}`);
      assert.match(plain.said, /ENOENT/, `${what}: what it said`);
      assert.ok(plain.said.includes(RECIPE_SHELL[tool]), `${what}: it names plainsh's path: ${plain.said}`);
      assert.ok(!ran, `${what}: the install script ran`);
    } else {
      checked(plain, what);
      assert.ok(ran, `${what}: the install script did not run`);
    }
    console.log(`ok: ${what}: status ${plain.status}, the install script ${ran ? 'ran' : 'did not run'}; ` +
      `${JSON.stringify(plain.said.split('\n').filter((line) => /ENOENT|plainsh/.test(line)).slice(0, 2).join(' / '))}`);
    fs.rmSync(bare, { recursive: true, force: true });
  }

  const passed = checked(run(clone, ['run', 'pass']), `${manager} run pass`);
  assert.match(passed.stdout, /^passing$/m, `${manager} run pass: ${passed.said}`);
  console.log(`ok: ${manager} run pass: it printed "passing"`);

  const failed = run(clone, ['run', 'fail']);
  assert.equal(failed.status, 3, `${manager} run fail: ${failed.said}`);
  assert.match(failed.stdout, /^failing$/m, `${manager} run fail: ${failed.said}`);
  console.log(`ok: ${manager} run fail: the script's 3 is the manager's status`);

  const bin = checked(run(clone, ['run', 'bin']), `${manager} run bin`);
  assert.ok(bin.stdout.includes(JSON.stringify(['a b', 'c'])), `${manager} run bin: ${bin.said}`);
  console.log(`ok: ${manager} run bin: the dependency's bin ran by its bare name`);

  // The package's API gives this system's shell, which runs a command as sh.
  const probe = 'const shell = require("plainsh/status");' +
    'const run = require("node:child_process").spawnSync("exit 3", { shell });' +
    'process.stdout.write(JSON.stringify([shell, run.status]));';
  const [shell, status] = JSON.parse(checked(
    { ...childProcess.spawnSync(process.execPath, ['-e', probe], { cwd: clone, env, encoding: 'utf8' }), said: '' },
    'require("plainsh/status")').stdout);
  assert.equal(fs.realpathSync(shell), fs.realpathSync(path.join(clone, 'node_modules', 'plainsh', 'plainsh-status')));
  assert.equal(status, 3, 'spawnSync through it');
  console.log('ok: require("plainsh/status") is the sh script, and a command through it ends with its own status');
}

try {
  main();
} catch (error) {
  console.log(`FAILED: ${error.message}`);
  process.exitCode = 1;
}
