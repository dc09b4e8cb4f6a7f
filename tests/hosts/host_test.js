// plainsh.exe and plainsh-status.exe as real host programs use them:
// Node.js's child_process with `shell` set to either, and the run-script of
// npm, yarn and pnpm with their script shell setting, plainsh's npm package
// installed as a dev dependency. Run by the Windows node.exe under Wine:
//   node.exe host_test.js CASE PLAINSH_DIR WORK_DIR [CLI PACKAGE FIXTURES]
// (or on real Windows by the test bundle's runner, which also sets
// PLAINSH_TEST_RESULTS, a file for the cases' results, a line for each,
// which the runner makes its JUnit XML of).
// CASE is NODE.NAME or MANAGER.NAME, where MANAGER is a key of MANAGERS
// (npm, npm11, pnpm12, ...): CLI is that manager's program, a script that
// this node.exe runs or a Windows program of its own.
// PLAINSH_DIR holds plainsh.exe, plainsh-status.exe and test_child.exe,
// which writes its own
// command line (`line`), copies standard input to output (`cat`), writes to
// standard error (`stderr`) or ends with a status (`exit`). The results go
// to standard output, which the Wine runner sends to a file: Node's console
// fails on a Unix pipe under Wine.
'use strict';
const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { RECIPE_SHELL, RECIPES, REGISTRY_KEYS, packageOf, recipeFile } = require('./recipes.js');

const [caseName, plainshDir, workDir, cli, packageTarball, fixturesDir] = process.argv.slice(2);
const plainsh = path.join(plainshDir, 'plainsh.exe');
// The same but for its status: the child's own, where plainsh.exe's is 0.
const plainshStatus = path.join(plainshDir, 'plainsh-status.exe');
const LIMIT = 25599; // the longest command text, its spaces included

// Command texts that a shell would read as syntax or quoting, shared with
// the Windows tests of the C runtime's and Python's hosts: each line of
// tests/command-texts.jsonl is [KIND, WHY, TEXT]. A `line` text is given as
// the arguments of `test_child.exe line`, a `wline` text, outside the ANSI
// code page, as those of `test_child.exe wline`, which writes its command
// line in UTF-16. The child must receive the command exactly, code unit for
// code unit, followed by one space.
const LINE = 'test_child.exe line ';
const WLINE = 'test_child.exe wline ';
const SHARED_TEXTS = fs.readFileSync(path.join(__dirname, '..', 'command-texts.jsonl'), 'utf8')
  .split('\n').filter(Boolean).map((line) => JSON.parse(line));
const sharedTexts = (kind) => SHARED_TEXTS.filter(([k]) => k === kind).map(([, why, text]) => [why, text]);
const TEXTS = [
  ...sharedTexts('line'),
  ['a command near the 25599-byte limit', 'x'.repeat(LIMIT - LINE.length - 1)],
];
const UNICODE_TEXTS = [
  ...sharedTexts('wline'),
  ['a command at the limit in UTF-8 bytes', '中'.repeat(5000) +
    'x'.repeat(LIMIT - WLINE.length - 3 * 5000 - 1)],
];

// What the child is expected to print: its command line, in the ANSI code
// page (1252, which Latin-1 matches for these characters) for `line`, in
// UTF-16 for `wline`.
function expectedLine(command) {
  return Buffer.from(command + ' ', command.startsWith(WLINE) ? 'utf16le' : 'latin1');
}

function show(buffer, encoding = 'latin1') {
  const text = buffer.toString(encoding);
  return text.length > 120 ? `${text.slice(0, 60)}…(${text.length} units)` : JSON.stringify(text);
}

// Bytes of every value, CR, LF, ^Z and NUL among them, in no regular order.
function binaryData(length, seed) {
  const data = Buffer.alloc(length);
  let state = seed >>> 0 || 1;
  for (let i = 0; i < length; ++i) {
    state ^= state << 13;
    state ^= state >>> 17;
    state ^= state << 5;
    data[i] = state & 0xff;
  }
  return data;
}

// Wine under load was seen to fail a start of its own now and then:
// CreateProcess with ERROR_INTERNAL_ERROR, for which Node.js has no name
// and which it reports as `spawn UNKNOWN` (thrown by spawn and exec, in
// spawnSync's result). Nothing has run, so that one start is made once
// more, and said in the line that make test's closing report collects.
function startFailed(error) {
  return Boolean(error) && error.code === 'UNKNOWN' && String(error.syscall).startsWith('spawn');
}

function startAgain(what, error, start) {
  console.log(`plainsh-retry: ${what.slice(0, 60)}: ${error.message}`);
  return start();
}

// START() is spawnSync's, or throws as spawn and exec do.
function startOnceMore(what, start) {
  let result;
  try {
    result = start();
  } catch (error) {
    if (!startFailed(error)) {
      throw error;
    }
    return startAgain(what, error, start);
  }
  return result && startFailed(result.error) ? startAgain(what, result.error, start) : result;
}

function runThrough(shell, command, options = {}) {
  return startOnceMore(command, () => childProcess.spawnSync(command, {
    shell,
    maxBuffer: 64 << 20,
    windowsHide: true,
    ...options,
  }));
}

function checkTexts(run, texts = TEXTS, head = LINE) {
  for (const [why, text] of texts) {
    const command = head + text;
    const result = run(command);
    assert.equal(result.status, 0, `${why}: status`);
    assert.deepEqual(result.stdout, expectedLine(command),
      `${why}: the child got ${show(result.stdout, head === WLINE ? 'utf16le' : 'latin1')}`);
    assert.equal(result.stderr.length, 0, `${why}: standard error`);
    console.log(`ok: ${why}`);
  }
}

function execSync(command, shell = plainsh) {
  // child_process.exec, waited for: it always runs through the shell.
  return new Promise((resolve) => {
    startOnceMore(command, () => childProcess.exec(command,
      { shell, encoding: 'buffer', maxBuffer: 64 << 20 },
      (error, stdout, stderr) => resolve({ status: error ? error.code : 0, stdout, stderr })));
  });
}

// pnpm 10 ends a failed run by listing its own descendants, to end them,
// with wmic.exe (found on PATH, in System32\wbem), and waits until wmic
// and the console Windows made for it have closed its output. Under arm64
// Wine both failed runs of one bundle proof never ended there, pnpm's
// node.exe still running at the limit; a run that passes starts no such
// program. Windows 11 from 25H2 comes without wmic.exe, and the managers
// run here as there: pnpm's search for it fails at once, and it ends.
function withoutWmic(env) {
  return Object.fromEntries(Object.entries(env).map(([name, value]) => [name, name.toUpperCase() === 'PATH'
    ? value.split(';').filter((folder) => !/\\wbem\\?$/i.test(folder)).join(';') : value]));
}

// A package manager's command line, run by this node.exe. A manager was
// seen now and then not to end: under Wine 8 on a busy machine after its
// script had (pnpm 10, with a conhost.exe that Wine had started for the
// script's console still holding the pipes), and as withoutWmic says. Such
// a run is ended after a time and fails its test, with what was still
// running listed in its log, rather than hanging the suite; its status,
// null, is no failure that a test may take for the one it wants. Every run
// here takes seconds.
// A manager whose own start of the script's shell Wine failed says so in
// Node.js's words for it, `Error: spawn UNKNOWN` (see startFailed), seen
// with yarn 1 under arm64 Wine: nothing of the script ran, so the command
// is made once more, and said.
const HUNG_AFTER_MS = 300000;
function runCli(cli, args, options) {
  const [program, words] = cli.endsWith('.exe') ? [cli, args] : [process.execPath, [cli, ...args]];
  const what = `${path.basename(cli)} ${args.join(' ')}`;
  const env = withoutWmic(options.env || process.env);
  const start = () => childProcess.spawnSync(program, words,
    { ...options, env, windowsHide: true, timeout: HUNG_AFTER_MS });
  let result = startOnceMore(what, start);
  if (result.status !== 0 && /Error: spawn UNKNOWN/.test(`${result.stdout}${result.stderr}`)) {
    console.log(`plainsh-retry: ${what.slice(0, 60)}: the manager said "Error: spawn UNKNOWN"`);
    result = startOnceMore(what, start);
  }
  if (result.error && result.error.code === 'ETIMEDOUT') {
    console.log(`the processes after the hung run (Wine 8's tasklist lists none):\n${runningProcesses()}`);
    assert.fail(`${what} had not ended after ${HUNG_AFTER_MS} ms; ${result.stdout}${result.stderr}`);
  }
  return result;
}

// Wine 10's tasklist writes UTF-16 into a pipe.
function runningProcesses() {
  const tasks = childProcess.spawnSync('tasklist', [], { windowsHide: true, timeout: 60000 });
  return tasks.error ? tasks.error.message : tasks.stdout.toString(tasks.stdout.includes(0) ? 'utf16le' : 'latin1');
}

// Under Wine a folder can stay busy after the program that used it has
// ended, while Wine's own processes for it (a console host) wind down, the
// longer under emulation: its removal is tried again for a while, then once
// more when every case has run. A case's checks are made by then; a folder
// still busy at the end is reported with the processes that were running.
const busyFolders = [];

function removeFolder(folder) {
  try {
    fs.rmSync(folder, { recursive: true, force: true, maxRetries: 10, retryDelay: 250 });
  } catch (error) {
    if (!['EBUSY', 'EPERM', 'ENOTEMPTY'].includes(error.code)) {
      throw error;
    }
    console.log(`note: ${folder} is still in use (${error.code}); it is removed when every case has run`);
    busyFolders.push(folder);
  }
}

function removeBusyFolders() {
  for (const folder of busyFolders) {
    try {
      fs.rmSync(folder, { recursive: true, force: true, maxRetries: 20, retryDelay: 250 });
      console.log(`note: ${folder} removed`);
    } catch (error) {
      console.log(`note: ${folder} is left in place (${error.code}); the processes running:\n${runningProcesses()}`);
    }
  }
}

function npmProject(name, script) {
  const folder = fs.mkdtempSync(path.join(workDir, `npm-${name}-`));
  fs.writeFileSync(path.join(folder, 'package.json'), JSON.stringify({
    name: 'plainsh-host-test', version: '1.0.0', private: true, scripts: { syntax: script },
  }, null, 2));
  return folder;
}

function npm(folder, args) {
  // Each run has its own user configuration and cache, in its own folder.
  const env = {
    ...process.env,
    npm_config_userconfig: path.join(folder, 'user.npmrc'),
    npm_config_cache: path.join(folder, 'cache'),
    npm_config_update_notifier: 'false',
  };
  return runCli(cli, args, { cwd: folder, env });
}

// A registry address where nothing answers: the tests reach no registry.
const NO_REGISTRY = 'http://127.0.0.1:9/';

// What each manager makes of the words after the script's name, `--` and
// then these, as the child gets them; pnpm 10 quotes each word by the
// Windows rules, pnpm 11 and 12 by sh's, and both pass `--` on as a word.
const WORDS = ['a b', "it's", 'q"r', '%PATH%', 'c\\', 'plain-word'];
const SH_QUOTED = `'a b' 'it'\\''s' 'q"r' %PATH% 'c\\' plain-word`;

// What a manager writes of a script that ran, `test_child.exe exit 3` as
// `syntax` of the project plainsh-NAME-test.
const ranAs = (head, name) =>
  new RegExp(`^${head}plainsh-${name}-test@1\\.0\\.0 syntax.*\\n${head}test_child\\.exe exit 3$`, 'm');
// npm reports a script that failed with no word of error: its status
// alone says so.
const SILENT_FAILURE = /^(?![\s\S]*error)/i;
// What pnpm writes when a script fails with CODE, as `run` and as `test`.
const pnpmFailed = (head) => (code, test) => new RegExp(`${head} ${test
  ? 'Test failed\\. See above for more details' : `Command failed with exit code ${code}`}\\.$`, 'm');

// The folder that the recipe's line names for this Node.js, which in these
// tests is native to its Windows.
const NATIVE_FOLDER = { ia32: 'x86', x64: 'AMD64', arm64: 'ARM64' }[process.arch];

// Each package manager in one record, as the tests drive it and as it
// speaks:
//   tool          its program's family, as recipes.js names it;
//   add           how it adds the package from its tarball as a dev
//                 dependency;
//   lock          its lock file;
//   rc, rcLines   the project file it reads its script shell from, and the
//                 lines there that name SHELL; bareRc, those lines without
//                 it;
//   env           where a run keeps its cache and store: the project's
//                 folder (its user configuration too, but for `config set`);
//   ran           what it writes of a script that ran, on `stream` where
//                 that is not both; failed, of plainsh's own failure;
//   failedWith    (CODE, TEST): what it writes of a script that failed with
//                 CODE, as `run` or as `test`; npm writes nothing of its own;
//   quoted        what the child gets of WORDS after `run args --`; dashes,
//                 where the manager passes `--` on, how it begins;
//   recipeFolder  the folder that the recipe's line names, null for the
//                 package's top one;
//   workspaceRun  how it runs a workspace's script.
const NPM = {
  tool: 'npm',
  add: (tarball) => ['install', '--save-dev', tarball, '--no-audit', '--no-fund'],
  lock: 'package-lock.json',
  rc: recipeFile('npm', '')[0],
  rcLines: (shell) => `registry=${NO_REGISTRY}\n${recipeFile('npm', shell)[1]}`,
  env: (folder) => ({
    npm_config_userconfig: path.join(folder, 'user.npmrc'),
    npm_config_cache: path.join(folder, 'cache'),
  }),
  failed: SILENT_FAILURE,
  quoted: SH_QUOTED,
  recipeFolder: NATIVE_FOLDER,
  workspaceRun: ['run', 'syntax', '-w', 'packages/a'],
};
const PNPM = {
  tool: 'pnpm',
  add: (tarball) => ['add', '-D', tarball],
  lock: 'pnpm-lock.yaml',
  rc: recipeFile('pnpm', '')[0],
  // Wine makes no links on its drives, which pnpm's own layout is made of:
  // the tests lay node_modules out flat, as npm does.
  rcLines: (shell) => `registry=${NO_REGISTRY}\nnode-linker=hoisted\n${recipeFile('pnpm', shell)[1]}`,
  bareRc: `registry=${NO_REGISTRY}\nnode-linker=hoisted\n`,
  env: (folder) => ({
    npm_config_store_dir: path.join(folder, 'store'),
    npm_config_cache_dir: path.join(folder, 'cache'),
  }),
  ran: ranAs('> ', 'pnpm'),
  failed: /ELIFECYCLE\S* Command failed with exit code 1\.$/m,
  failedWith: pnpmFailed('ELIFECYCLE\\S*'),
  quoted: `"--" "a b" "it's" "q\\"r" "%PATH%" "c\\\\" "plain-word"`,
  dashes: '"--" ',
  recipeFolder: NATIVE_FOLDER,
  workspaceRun: ['--filter', 'a', 'run', 'syntax'],
};
// pnpm 11 and 12 take script-shell and node-linker from .npmrc no more, and
// say nothing of it: they read scriptShell and nodeLinker, like every
// setting of theirs, from pnpm-workspace.yaml, and no store or cache from
// the environment. After the project's lines come the tests' own: the store
// in the project's folder, and no side-effects cache, which would replay an
// install script's earlier result instead of running it.
const PNPM_WORKSPACE = {
  ...PNPM,
  rc: recipeFile('pnpm11', '')[0],
  rcLines: (shell, folder) => `nodeLinker: hoisted\n${recipeFile('pnpm11', shell)[1]}` +
    `storeDir: '${path.join(folder, 'store')}'\nsideEffectsCache: false\n`,
  env: () => ({}),
  ran: /^\$ test_child\.exe exit 3$/m,
  failed: /^\[ELIFECYCLE\] Command failed with exit code 1\.$/m,
  failedWith: pnpmFailed('^\\[ELIFECYCLE\\]'),
  quoted: `-- 'a b' 'it'"'"'s' 'q"r' %PATH% 'c\\' plain-word`,
  dashes: '-- ',
};
// npm 11 and 12 are driven as npm 10 is.
const MANAGERS = {
  npm: { ...NPM, ran: ranAs('> ', 'npm') },
  npm11: { ...NPM, ran: ranAs('> ', 'npm11') },
  // npm 12 says it on standard error.
  npm12: { ...NPM, ran: ranAs('npm notice run ', 'npm12'), stream: 'stderr' },
  yarn: {
    tool: 'yarn',
    add: (tarball) => ['add', '--dev', `file:${tarball}`, '--no-progress', '--non-interactive'],
    lock: 'yarn.lock',
    rc: recipeFile('yarn', '')[0],
    rcLines: (shell) => `registry "${NO_REGISTRY}"\n${recipeFile('yarn', shell)[1]}`,
    bareRc: `registry "${NO_REGISTRY}"\n`,
    env: (folder) => ({ YARN_CACHE_FOLDER: path.join(folder, 'cache') }),
    ran: /^yarn run v1\.22\.\d+\n\$ test_child\.exe exit 3\nDone in /m,
    failed: /^error Command failed with exit code 1\.$/m,
    failedWith: (code) => new RegExp(`^error Command failed with exit code ${code}\\.$`, 'm'),
    quoted: `"a b" it's ^"q\\^"r^" ^%PATH^% c\\ plain-word`,
    recipeFolder: null,
    workspaceRun: ['workspace', 'a', 'run', 'syntax'],
  },
  pnpm: PNPM,
  pnpm11: PNPM_WORKSPACE,
  pnpm12: PNPM_WORKSPACE,
  // yarn 4 and bun are only shown to take no shell program.
  yarn4: { tool: 'yarn', env: () => ({}) },
  bun: { tool: 'bun', env: () => ({}) },
};

// The child is found on PATH: plainsh runs from the package's folder.
const CHILD_ON_PATH = { PATH: `${plainshDir};${process.env.PATH}` };

function runManager(name, folder, args, cwd = folder, extraEnv = CHILD_ON_PATH) {
  const env = {
    ...process.env,
    npm_config_update_notifier: 'false',
    npm_config_registry: NO_REGISTRY,
    ...MANAGERS[name].env(folder),
    ...extraEnv,
  };
  return runCli(cli, args, { cwd, env });
}

function writeRc(name, folder, shell) {
  fs.writeFileSync(path.join(folder, MANAGERS[name].rc), MANAGERS[name].rcLines(shell, folder));
}

function managerProject(name, kind, script) {
  const folder = fs.mkdtempSync(path.join(workDir, `${name}-${kind}-`));
  fs.writeFileSync(path.join(folder, 'package.json'), JSON.stringify({
    name: `plainsh-${name}-test`, version: '1.0.0', private: true, scripts: { syntax: script },
  }, null, 2));
  return folder;
}

function checked(result, what) {
  assert.equal(result.status, 0,
    `${what}: status ${result.status}; ${result.stderr.toString('latin1')} ${result.stdout.toString('latin1')}`);
  return result;
}

// The package added from its tarball: the lock file records it, and its
// images are those of the tarball.
function addPackage(name, folder) {
  checked(runManager(name, folder, MANAGERS[name].add(packageTarball)), `${name}: adding the package`);
  const lock = fs.readFileSync(path.join(folder, MANAGERS[name].lock), 'utf8');
  assert.match(lock, /plainsh/, `${MANAGERS[name].lock} records no plainsh`);
  // npm and pnpm record the tarball's sha512 integrity, yarn 1 its sha1.
  const digest = (algorithm, encoding) => require('node:crypto').createHash(algorithm)
    .update(fs.readFileSync(packageTarball)).digest(encoding);
  const hash = MANAGERS[name].tool === 'yarn' ? `#${digest('sha1', 'hex')}` : `sha512-${digest('sha512', 'base64')}`;
  assert.ok(lock.includes(hash), `${MANAGERS[name].lock} lacks the tarball's ${hash}`);
  const manifest = JSON.parse(fs.readFileSync(path.join(folder, 'package.json'), 'utf8'));
  assert.ok(manifest.devDependencies && manifest.devDependencies.plainsh,
    `package.json has no dev dependency on plainsh: ${JSON.stringify(manifest)}`);
  for (const image of IMAGE_FOLDERS) {
    for (const program of ['plainsh.exe', 'plainsh-status.exe']) {
      assert.ok(fs.existsSync(path.join(folder, 'node_modules', 'plainsh', image, program)), `no ${image}/${program}`);
    }
  }
  console.log(`ok: ${name} added the package; ${MANAGERS[name].lock} records it`);
}

// The image for this Windows, relative to the project: what a project's
// config names. An ia32 Node.js on 64-bit Windows gets the x64 image, an
// arm64 one the arm64 image, which is the one that arm64 Wine can run.
const WINDOWS_64 = process.arch === 'x64' || Boolean(process.env.PROCESSOR_ARCHITEW6432);
const RELATIVE_FOLDER = process.arch === 'arm64' ? 'ARM64' : WINDOWS_64 ? 'AMD64' : 'x86';
const RELATIVE_IMAGE = `node_modules\\plainsh\\${RELATIVE_FOLDER}\\plainsh.exe`;
const IMAGE_FOLDERS = ['x86', 'AMD64', 'ARM64'];

// With every other image of the package set aside, the project's script
// still runs: the line named this Windows's folder, and no other.
function checkRecipeNamesTheNativeImage(name, folder, runScript) {
  const images = path.join(folder, 'node_modules', 'plainsh');
  const named = MANAGERS[name].recipeFolder;
  const aside = IMAGE_FOLDERS.filter((image) => image !== named);
  for (const image of aside) {
    fs.renameSync(path.join(images, image), path.join(images, `${image}.aside`));
  }
  try {
    const own = checked(runScript('syntax'), `${name} run syntax with ${named || 'the top'}/ alone`);
    assert.deepEqual(own.stdout, expectedLine(NPM_SCRIPT), `the child got ${show(own.stdout)}`);
  } finally {
    for (const image of aside) {
      fs.renameSync(path.join(images, `${image}.aside`), path.join(images, image));
    }
  }
  console.log(`ok: ${name}: the recipe's line named ${named || 'the top folder'}/ for ${process.arch} Node.js`);
}

// The README's quick start for a Node.js program, as the installed package
// carries it, run as written in the project: its tool.exe is a copy of the
// child, which ends with 99, writing nothing, on a first word it does not
// know. Through cmd.exe, `a&b` would start b, and the status would be
// cmd.exe's.
function checkReadmeNodeQuickStart(name, folder) {
  const readme = fs.readFileSync(path.join(folder, 'node_modules', 'plainsh', 'README.md'), 'utf8');
  const block = readme.match(/\*\*A Node\.js program\*\*[\s\S]*?```js\r?\n([\s\S]*?)```/);
  assert.ok(block, 'the README has no Node.js quick start');
  fs.copyFileSync(path.join(plainshDir, 'test_child.exe'), path.join(folder, 'tool.exe'));
  fs.writeFileSync(path.join(folder, 'quick-start.js'), `${block[1]}` +
    'process.stdout.write(JSON.stringify([run.status, String(run.stdout), String(run.stderr)]));\n');
  const result = checked(childProcess.spawnSync(process.execPath, ['quick-start.js'],
    { cwd: folder, windowsHide: true, timeout: HUNG_AFTER_MS }), `${name}: the README's Node.js quick start`);
  assert.deepEqual(JSON.parse(result.stdout.toString('latin1')), [99, '', ''],
    `the README's Node.js quick start: ${show(result.stdout)}`);
  console.log(`ok: ${name}: the README's Node.js quick start, as written: run.status is tool.exe's own 99`);
}

function checkScriptRuns(name, folder, cwd, script, extraEnv = CHILD_ON_PATH) {
  const result = checked(runManager(name, folder, ['run', '--silent', 'syntax'], cwd, extraEnv), `${name} run`);
  assert.deepEqual(result.stdout, expectedLine(script), `${name} from ${cwd}: the child got ${show(result.stdout)}`);
  console.log(`ok: ${name} run from ${path.relative(folder, cwd) || 'the root'}: the script reached the child as written`);
}

// A run that plainsh-status.exe ended with STATUS: the manager ends with
// it too, and says so in its words.
function checkFailedWith(name, result, status, what, test = false) {
  assert.equal(result.status, status, `${what}: the manager's status; ${said(result)}`);
  if (MANAGERS[name].failedWith) {
    assert.match(said(result), MANAGERS[name].failedWith(status, test), `${what}: what it reported of the failure`);
  }
  console.log(`ok: ${what}: ${name} ended with ${status} and wrote: ${JSON.stringify(said(result))}`);
}

function said(result) {
  return `${result.stdout.toString('latin1')}${result.stderr.toString('latin1')}`.trim();
}

function managerCases(name) {
  return {
    [`${name}.DevDependencyWithRelativeScriptShell`]: () => {
      const folder = managerProject(name, 'relative', NPM_SCRIPT);
      writeRc(name, folder, RELATIVE_IMAGE);
      addPackage(name, folder);
      checkReadmeNodeQuickStart(name, folder);
      checkScriptRuns(name, folder, folder, NPM_SCRIPT);
      const sub = path.join(folder, 'sub', 'folder');
      fs.mkdirSync(sub, { recursive: true });
      checkScriptRuns(name, folder, sub, NPM_SCRIPT);
      removeFolder(folder);
    },

    // The child's status is not plainsh's: the manager reports success,
    // in its own words.
    [`${name}.ChildStatusIsNotReported`]: () => {
      const folder = managerProject(name, 'status', 'test_child.exe exit 3');
      writeRc(name, folder, plainsh);
      const result = runManager(name, folder, ['run', 'syntax']);
      assert.equal(result.status, 0, `${name} run: status ${result.status}`);
      const { ran, stream, failed: failedAs } = MANAGERS[name];
      const report = stream ? result[stream].toString('latin1') : said(result);
      assert.match(report, ran, `${name} run: what it reported`);
      console.log(`ok: the child ended with 3; ${name} ended with 0 and wrote: ${JSON.stringify(said(result))}`);
      // plainsh's own failure is the script's.
      const manifest = JSON.parse(fs.readFileSync(path.join(folder, 'package.json'), 'utf8'));
      manifest.scripts.syntax = 'no-such-program-here.exe a';
      fs.writeFileSync(path.join(folder, 'package.json'), JSON.stringify(manifest));
      const failed = runManager(name, folder, ['run', 'syntax']);
      assert.equal(failed.status, 1, `${name} run: a missing program's status; ${said(failed)}`);
      assert.match(said(failed), failedAs, `${name} run: what it reported of the failure`);
      console.log(`ok: no such program: plainsh ended with 1; ${name} ended with 1 and wrote: ${JSON.stringify(said(failed))}`);
      removeFolder(folder);
    },

    // A script that plainsh-status.exe cannot start fails its run with 1,
    // and the manager's output holds plainsh-status's line naming the
    // program: cmd.exe's own commands, a missing program, a name outside
    // ASCII, a bin's .cmd shim named without its extension (Windows adds
    // only .exe), and a command over the limit.
    [`${name}.FailedStartIsSaid`]: () => {
      const folder = managerProject(name, 'said', 'echo passing');
      writeRc(name, folder, plainshStatus);
      const bin = path.join(folder, 'node_modules', '.bin');
      fs.mkdirSync(bin, { recursive: true });
      fs.writeFileSync(path.join(bin, 'cli.cmd'), '@node "%~dp0\\..\\cli\\cli.js" %*\r\n');
      for (const [script, program, code] of [['echo passing', 'echo', 2], ['exit 3', 'exit', 2],
        ['no-such-program-here.exe a b', 'no-such-program-here.exe', 2],
        ['\u00e9t\u00e9-\u4e2d.exe a', '\u00e9t\u00e9-\u4e2d.exe', 2], ['cli --flag', 'cli', 2],
        [`test_child.exe ${'x'.repeat(25600)}`, 'test_child.exe', 206]]) {
        const manifest = JSON.parse(fs.readFileSync(path.join(folder, 'package.json'), 'utf8'));
        manifest.scripts.syntax = script;
        fs.writeFileSync(path.join(folder, 'package.json'), JSON.stringify(manifest));
        const result = runManager(name, folder, ['run', 'syntax']);
        const output = `${result.stdout.toString('utf8')}${result.stderr.toString('utf8')}`;
        const line = new RegExp(`^plainsh-status: cannot start "${program.replace(/\./g, '\\.')}": [^\r\n]* \\(error ${code}\\)\r?$`, 'm');
        assert.equal(result.status, 1, `${name} run: ${script.slice(0, 40)}: status; ${output.slice(0, 2000)}`);
        assert.match(output, line, `${name} run: ${script.slice(0, 40)}: plainsh-status's line`);
        console.log(`ok: ${script.slice(0, 40)}: ${name} ended with 1 and wrote: ${JSON.stringify(output.replace(/x{100,}/, 'x...x'))}`);
      }
      removeFolder(folder);
    },
  };
}

// Through plainsh-status.exe the child's status is the script's, and each
// manager fails the run with it, in its own words; a missing program is
// plainsh-status.exe's 1.
function statusCases(name) {
  return {
    [`${name}.ChildStatusIsTheScriptsThroughPlainshStatus`]: () => {
      const folder = managerProject(name, 'child-status', 'test_child.exe exit 3');
      writeRc(name, folder, plainshStatus);
      for (const [script, status] of [['test_child.exe exit 3', 3], ['no-such-program-here.exe a', 1]]) {
        const manifest = JSON.parse(fs.readFileSync(path.join(folder, 'package.json'), 'utf8'));
        manifest.scripts.syntax = script;
        fs.writeFileSync(path.join(folder, 'package.json'), JSON.stringify(manifest));
        checkFailedWith(name, runManager(name, folder, ['run', 'syntax']), status, `${name} run: ${script}`);
      }
      removeFolder(folder);
    },
  };
}

// yarn and pnpm set the option in the user's own configuration, here a
// home of the case's own (yarn 1's ~/.yarnrc, pnpm's global rc under
// LOCALAPPDATA or XDG_CONFIG_HOME), so that the other cases of the manager
// in the prefix, side by side, never see the shell that it sets.
function configSetCase(name) {
  return () => {
    const folder = managerProject(name, 'config', NPM_SCRIPT);
    const home = `${folder}-home`;
    fs.mkdirSync(home);
    const env = { ...CHILD_ON_PATH, USERPROFILE: home, LOCALAPPDATA: home, XDG_CONFIG_HOME: home };
    const config = (...words) => runManager(name, folder, ['config', ...words], folder, env);
    fs.writeFileSync(path.join(folder, MANAGERS[name].rc), MANAGERS[name].bareRc);
    checked(config('set', 'script-shell', plainsh), `${name} config set`);
    try {
      const got = checked(config('get', 'script-shell'), `${name} config get`);
      assert.equal(got.stdout.toString('latin1').trim(), plainsh, `${name} config get`);
      checkScriptRuns(name, folder, folder, NPM_SCRIPT, env);
    } finally {
      checked(config('delete', 'script-shell'), `${name} config delete`);
    }
    const after = config('get', 'script-shell').stdout.toString('latin1').trim();
    assert.ok(after === 'undefined' || after === '', `${name}: script-shell is still set: ${after}`);
    assert.ok(fs.readdirSync(home).length > 0, `${name} config set wrote nothing in its home ${home}`);
    removeFolder(folder);
    removeFolder(home);
  };
}

// A script that holds cmd.exe's syntax characters and both kinds of quoting.
const NPM_SCRIPT = 'test_child.exe line a&b|c<d>e^f %PATH% !x! (g) "h i" \\"j\\" k\\';

// A script whose arguments hold text outside the ANSI code page.
const NPM_UNICODE_SCRIPT = 'test_child.exe wline λόγος "привет мир" 中文 한국어 😀 \\"עברית\\" e\u0301';

function checkNpmRun(folder, extraArgs, script = NPM_SCRIPT) {
  const result = npm(folder, ['run', '--silent', 'syntax', ...extraArgs]);
  assert.equal(result.status, 0, `npm run: status; stderr: ${result.stderr}`);
  assert.deepEqual(result.stdout, expectedLine(script), `the child got ${show(result.stdout)}`);
  console.log(`ok: the script reached the child as written: ${script}`);
  removeFolder(folder);
}

// A project as real ones are: beside plainsh's package, a dependency with an
// install script and one with a bin, each from a tarball kept in the
// project, and a lock file. Each manager's case that sets it up installs it
// from the lock file as a fresh clone is, under the README's recipe; the
// bin and argument cases share that install.
const DEPENDENCIES = ['with-install-script-1.0.0.tgz', 'with-bin-1.0.0.tgz'];
const BIN_WORDS = 'x%OS%y "a b" c^d';
const BIN_GOT = JSON.stringify(['x%OS%y', 'a b', 'c^d']);
const PROJECT_SCRIPTS = {
  syntax: NPM_SCRIPT,
  bin: `with-bin ${BIN_WORDS}`,
  'bin-node': `node node_modules/with-bin/cli.js ${BIN_WORDS}`,
  'bin-cmd': `with-bin.cmd ${BIN_WORDS}`,
  'bin-npx': `npx with-bin ${BIN_WORDS}`,
  args: 'test_child.exe line',
  test: 'test_child.exe exit 3',
};
// What the install script records of its arguments, `%OS% "a b"`.
const THROUGH_CMD = ['Windows_NT', 'a b'];
const THROUGH_PLAINSH = ['%OS%', 'a b'];

const projectFolder = (name) => path.join(workDir, `project-${name}`);

// What a real Windows has on PATH: node.exe's folder, from its installer,
// and here the child's.
const NODE_ON_PATH = { PATH: `${plainshDir};${path.dirname(process.execPath)};${process.env.PATH}` };

function runInProject(name, args, extraEnv = NODE_ON_PATH, folder = projectFolder(name)) {
  return runManager(name, folder, args, folder, extraEnv);
}

const installRecord = (folder) => path.join(folder, 'node_modules', 'with-install-script', 'installed.json');

// The project as its repository holds it, in FOLDER: package.json, the
// recipe's files and the dependencies' tarballs, but no lock file yet.
const SCRIPTED = ['with-install-script-1.0.0.tgz', 'with-bin-at-install-1.0.0.tgz'];
function writeProject(name, folder, dependencies = DEPENDENCIES) {
  const recipe = RECIPES[name];
  const scripted = dependencies.filter((file) => SCRIPTED.includes(file));
  removeFolder(folder);
  fs.mkdirSync(path.join(folder, 'deps'), { recursive: true });
  const tarballs = [packageTarball, ...dependencies.map((file) => path.join(fixturesDir, file))];
  const devDependencies = {};
  for (const tarball of tarballs) {
    const file = path.basename(tarball);
    fs.copyFileSync(tarball, path.join(folder, 'deps', file));
    devDependencies[packageOf(file)] = `file:deps/${file}`;
  }
  fs.writeFileSync(path.join(folder, 'package.json'), JSON.stringify({
    name: `plainsh-${name}-project`, version: '1.0.0', private: true,
    scripts: PROJECT_SCRIPTS, devDependencies, ...(recipe.manifest && recipe.manifest(scripted)),
  }, null, 2));
  writeRc(name, folder, RECIPE_SHELL[MANAGERS[name].tool]);
  for (const [file, text] of Object.entries(recipe.files ? recipe.files(scripted) : {})) {
    fs.appendFileSync(path.join(folder, file), text);
  }
}

// A fresh clone of FROM in TO: what a repository holds, without what the
// managers made there (node_modules, and the tests' stores and caches).
function cloneProject(from, to) {
  removeFolder(to);
  const made = ['node_modules', 'store', 'cache'];
  fs.cpSync(from, to, { recursive: true, filter: (source) => !made.includes(path.basename(source)) });
}

// The project written in an origin folder and its lock file written there
// (the run checked), then cloned afresh into the folder where the cases
// run it, as a team's clones are: the origin, and the lock's run.
function lockAndClone(name) {
  const origin = `${projectFolder(name)}-origin`;
  writeProject(name, origin);
  const lock = checked(runInProject(name, RECIPES[name].lock, NODE_ON_PATH, origin),
    `${name}: writing the lock file`);
  cloneProject(origin, projectFolder(name));
  return { origin, lock };
}

function projectCases(name) {
  const recipe = RECIPES[name];
  const runScript = (script, ...words) => runInProject(name, ['run', '--silent', script, ...words]);
  return {
    // The lock file is written in one folder and the project installed from
    // it in another, as a team's clones are.
    [`${name}.InstallScriptRunsUnderTheRecipe`]: () => {
      const folder = projectFolder(name);
      const { origin, lock } = lockAndClone(name);
      assert.ok(fs.readFileSync(path.join(origin, MANAGERS[name].lock), 'utf8').includes('with-install-script'),
        `${MANAGERS[name].lock} records no with-install-script`);
      if (recipe.manifest) {
        assert.doesNotMatch(said(lock), /allowScripts/, `${name}: the install script is not allowed`);
      }
      if (recipe.without) {
        const without = runInProject(name, recipe.without);
        const what = `${name} ${recipe.without.join(' ')}`;
        if (recipe.withoutGives === 'ENOENT') {
          assert.notEqual(without.status, 0, `${what} with the relative script shell`);
          assert.match(said(without), /ENOENT|-4058/, `${what}: ${said(without)}`);
          assert.ok(!fs.existsSync(installRecord(folder)), 'the install script ran');
          console.log(`ok: ${what}: status ${without.status}, the script shell not found from the dependency's folder`);
        } else {
          checked(without, what);
          const record = JSON.parse(fs.readFileSync(installRecord(folder), 'utf8'));
          assert.deepEqual(record.argv, THROUGH_PLAINSH, `${what}: the install script's arguments`);
          console.log(`ok: ${what}: the install script ran through plainsh, its arguments ${JSON.stringify(record.argv)}`);
        }
        removeFolder(path.join(folder, 'node_modules'));
      }
      const installed = checked(runInProject(name, recipe.install), `${name} ${recipe.install.join(' ')}`);
      if (recipe.manifest) {
        assert.doesNotMatch(said(installed), /allowScripts/, `${name}: the install script is not allowed`);
      }
      const record = JSON.parse(fs.readFileSync(installRecord(folder), 'utf8'));
      assert.deepEqual(record.argv, THROUGH_CMD, `the install script's arguments: it ran through cmd.exe`);
      console.log(`ok: ${name} ${recipe.install.join(' ')}: the install script ran, through cmd.exe`);
      const own = checked(runScript('syntax'), `${name} run syntax`);
      assert.deepEqual(own.stdout, expectedLine(NPM_SCRIPT), `the child got ${show(own.stdout)}`);
      console.log(`ok: ${name}: the project's own script reached the child as written`);
      checkRecipeNamesTheNativeImage(name, folder, runScript);
    },

    // A dependency's install script that starts another package's bin, as
    // hooks and native builds do: through cmd.exe, under the recipe, it
    // runs; through plainsh, where pnpm 11 and 12 would run it, the bare
    // name gives 1 and the install fails.
    [`${name}.InstallScriptNamingABinRunsUnderTheRecipe`]: () => {
      const folder = `${projectFolder(name)}-bin-at-install`;
      const origin = `${folder}-origin`;
      writeProject(name, origin, ['with-bin-1.0.0.tgz', 'with-bin-at-install-1.0.0.tgz']);
      checked(runInProject(name, recipe.lock, NODE_ON_PATH, origin), `${name}: writing the lock file`);
      cloneProject(origin, folder);
      const ran = path.join(folder, 'node_modules', 'with-bin-at-install', 'ran.json');
      if (recipe.withoutGives === 'plainsh') {
        const without = runInProject(name, recipe.without, NODE_ON_PATH, folder);
        assert.notEqual(without.status, 0, `${name} ${recipe.without.join(' ')}: ${said(without)}`);
        assert.ok(!fs.existsSync(ran) || !fs.readFileSync(ran, 'latin1').includes('at-install'), 'the bin ran');
        console.log(`ok: ${name} ${recipe.without.join(' ')}: status ${without.status}, the install failed`);
        removeFolder(path.join(folder, 'node_modules'));
      }
      checked(runInProject(name, recipe.install, NODE_ON_PATH, folder), `${name} ${recipe.install.join(' ')}`);
      const got = fs.readFileSync(ran, 'latin1');
      assert.ok(got.trimEnd().endsWith(JSON.stringify(['at-install'])), `the bin wrote ${JSON.stringify(got)}`);
      console.log(`ok: ${name} ${recipe.install.join(' ')}: the install script ran the bin`);
      removeFolder(origin);
      removeFolder(folder);
    },

    // Under the recipe, which names plainsh-status.exe, a failing test
    // fails the manager's own `test`.
    [`${name}.FailingTestFailsUnderTheRecipe`]: () => {
      checkFailedWith(name, runInProject(name, ['test']), 3, `${name} test, the script ending with 3`, true);
    },

    // A bin is a .cmd shim, and Windows adds only .exe to a bare name.
    [`${name}.PackageBinByBareNameGivesOne`]: () => {
      const result = runScript('bin');
      assert.notEqual(result.status, 0, `${name} run bin: ${said(result)}`);
      assert.ok(!result.stdout.toString('latin1').includes('a b'), `the bin ran: ${said(result)}`);
      console.log(`ok: ${name} run bin: status ${result.status}`);
    },

    [`${name}.PackageBinThroughNodeGetsItsArgumentsExactly`]: () => {
      const result = checked(runScript('bin-node'), `${name} run bin-node`);
      assert.equal(result.stdout.toString('latin1'), BIN_GOT);
      console.log(`ok: ${name} run bin-node: the bin got ${BIN_GOT}`);
    },

    // NAME.cmd runs, through cmd.exe, which reads the words by its own
    // rules. (Wine's cmd.exe also echoes some of the shim's own lines.)
    [`${name}.PackageBinAsCmdGoesThroughCmd`]: () => {
      const result = checked(runScript('bin-cmd'), `${name} run bin-cmd`);
      const got = result.stdout.toString('latin1');
      assert.ok(got.endsWith(JSON.stringify(['xWindows_NTy', 'a b', 'cd'])), `the bin got ${got}`);
      console.log(`ok: with-bin.cmd: cmd.exe changed the words to ${got.slice(got.lastIndexOf('['))}`);
    },

    // What follows `--` (or, for yarn and pnpm, the script's name) is
    // quoted by each manager its own way, and plainsh hands that on.
    [`${name}.ArgumentsAfterTheScriptNameAsEachManagerQuotesThem`]: () => {
      const { quoted: wanted, dashes } = MANAGERS[name];
      const result = checked(runScript('args', '--', ...WORDS), `${name} run args -- ...`);
      assert.deepEqual(result.stdout, expectedLine(`${PROJECT_SCRIPTS.args} ${wanted}`),
        `the child got ${show(result.stdout)}`);
      console.log(`ok: ${name} run args -- ${JSON.stringify(WORDS)}: the child got ${show(result.stdout)}`);
      if (dashes) {  // without `--`, the same but for it
        const bare = checked(runScript('args', ...WORDS), `${name} run args ...`);
        assert.deepEqual(bare.stdout, expectedLine(`${PROJECT_SCRIPTS.args} ${wanted.slice(dashes.length)}`),
          `the child got ${show(bare.stdout)}`);
        console.log(`ok: ${name} run args ${JSON.stringify(WORDS)}: the child got ${show(bare.stdout)}`);
      }
    },
  };
}

// A dependency from a registry, as most are: the tests' own registry,
// whose address with_registry.js gives in PLAINSH_TEST_REGISTRY, serves
// with-install-script. Under the recipe, installed from the lock file in a
// fresh clone, its install script runs with the key of REGISTRY_KEYS, and
// without it the install ends with 0 and runs none.
function registryCases(name) {
  const recipe = RECIPES[name];
  const keys = REGISTRY_KEYS[name];
  return {
    [`${name}.RegistryDependencyInstallScriptNeedsItsKey`]: () => {
      const registry = process.env.PLAINSH_TEST_REGISTRY;
      assert.ok(registry, 'no test registry: the case runs under tests/registry/with_registry.js');
      const env = { ...NODE_ON_PATH, npm_config_registry: registry };
      for (const keyed of [false, true]) {
        const folder = `${projectFolder(name)}-registry-${keyed ? 'keyed' : 'bare'}`;
        const origin = `${folder}-origin`;
        removeFolder(origin);
        fs.mkdirSync(origin, { recursive: true });
        fs.writeFileSync(path.join(origin, 'package.json'), JSON.stringify({
          name: `plainsh-${name}-registry`, version: '1.0.0', private: true,
          devDependencies: { 'with-install-script': '1.0.0' },
          ...(keyed && keys.manifest ? keys.manifest('with-install-script') : {}),
        }, null, 2));
        writeRc(name, origin, RECIPE_SHELL[MANAGERS[name].tool]);
        // pnpm 11 and 12 take the registry from .npmrc only, not from the
        // environment.
        const npmrc = path.join(origin, '.npmrc');
        fs.writeFileSync(npmrc, fs.existsSync(npmrc)
          ? fs.readFileSync(npmrc, 'utf8').replace(NO_REGISTRY, registry) : `registry=${registry}\n`);
        for (const [file, text] of Object.entries(keyed && keys.files ? keys.files('with-install-script') : {})) {
          fs.appendFileSync(path.join(origin, file), text);
        }
        checked(runInProject(name, recipe.lock, env, origin), `${name}: writing the lock file`);
        cloneProject(origin, folder);
        const what = `${name} ${recipe.install.join(' ')}, ${keyed ? 'with' : 'without'} the key`;
        const installed = runInProject(name, recipe.install, env, folder);
        if (keyed || !keys.blocked) {
          checked(installed, what);
        } else {
          assert.notEqual(installed.status, 0, `${what}: ${said(installed)}`);
          assert.match(said(installed), keys.blocked, `${what}: what it said`);
        }
        assert.equal(fs.existsSync(installRecord(folder)), keyed, `${what}: whether the install script ran; ${said(installed)}`);
        if (keyed) {
          const record = JSON.parse(fs.readFileSync(installRecord(folder), 'utf8'));
          assert.deepEqual(record.argv, THROUGH_CMD, `${what}: it ran through cmd.exe`);
        }
        console.log(`ok: ${what}: status ${installed.status}, the install script ${keyed ? 'ran, through cmd.exe' : 'did not run'}; ${JSON.stringify(said(installed).split('\n').slice(-3).join(' / '))}`);
        removeFolder(origin);
        removeFolder(folder);
      }
    },
  };
}

// A workspace's script runs from the workspace's own folder, where npm's
// and yarn 1's relative script shell is not found; pnpm 11 and 12 find it
// from the workspace's root.
function workspaceProject(name) {
  const folder = managerProject(name, 'workspace', NPM_SCRIPT);
  const manifest = JSON.parse(fs.readFileSync(path.join(folder, 'package.json'), 'utf8'));
  fs.writeFileSync(path.join(folder, 'package.json'), JSON.stringify({ ...manifest, workspaces: ['packages/*'] }));
  writeRc(name, folder, RELATIVE_IMAGE);
  fs.appendFileSync(path.join(folder, 'pnpm-workspace.yaml'), 'packages:\n  - "packages/*"\n');
  fs.mkdirSync(path.join(folder, 'packages', 'a'), { recursive: true });
  fs.writeFileSync(path.join(folder, 'packages', 'a', 'package.json'),
    JSON.stringify({ name: 'a', version: '1.0.0', scripts: { syntax: NPM_SCRIPT } }));
  // The image where the package puts it; no install is needed for runs.
  fs.mkdirSync(path.dirname(path.join(folder, RELATIVE_IMAGE)), { recursive: true });
  fs.copyFileSync(plainsh, path.join(folder, RELATIVE_IMAGE));
  // The project's own scripts run, from its root.
  checkScriptRuns(name, folder, folder, NPM_SCRIPT);
  return folder;
}

function workspaceCases(name) {
  const run = MANAGERS[name].workspaceRun;
  return {
    [`${name}.WorkspaceScriptMissesTheRelativeScriptShell`]: () => {
      const folder = workspaceProject(name);
      const result = runManager(name, folder, run);
      assert.notEqual(result.status, 0, `${name} ${run.join(' ')}: ${said(result)}`);
      // The managers echo the script; the child would write it with its space.
      assert.ok(!result.stdout.toString('latin1').includes(`${NPM_SCRIPT} `), `the script ran: ${said(result)}`);
      console.log(`ok: ${name} ${run.join(' ')}: status ${result.status}, the script shell not found`);
      removeFolder(folder);
    },

    [`${name}.WorkspaceScriptFindsTheScriptShell`]: () => {
      const folder = workspaceProject(name);
      for (const cwd of [folder, path.join(folder, 'packages', 'a')]) {
        const result = checked(runManager(name, folder, ['--silent', ...run], cwd), `${name} ${run.join(' ')}`);
        assert.deepEqual(result.stdout, expectedLine(NPM_SCRIPT), `the child got ${show(result.stdout)}`);
        console.log(`ok: ${name} ${run.join(' ')} from ${path.relative(folder, cwd) || 'the root'}: the script reached the child as written`);
      }
      removeFolder(folder);
    },
  };
}

const CASES = {
  ...Object.assign({}, ...Object.keys(RECIPES).map((name) => ({
    ...managerCases(name), ...statusCases(name), ...projectCases(name), ...workspaceCases(name),
    ...(REGISTRY_KEYS[name] ? registryCases(name) : {}),
  }))),

  // The recipe's line in a project of its own, as the arm64 tests run it
  // (the managers' other cases run it in the recipe's projects): the
  // package installed, the project's script run through the image that the
  // line names for this Windows.
  'npm.RecipeLineNamesTheNativeImage': () => {
    const folder = managerProject('npm', 'native', NPM_SCRIPT);
    writeRc('npm', folder, RECIPE_SHELL.npm);
    addPackage('npm', folder);
    checkScriptRuns('npm', folder, folder, NPM_SCRIPT);
    checkRecipeNamesTheNativeImage('npm', folder,
      (script) => runManager('npm', folder, ['run', '--silent', script]));
    removeFolder(folder);
  },

  // node.exe is found on PATH like any program: none of the managers puts
  // it there.
  'npm.PackageBinThroughNodeNeedsNodeOnPath': () => {
    const result = runInProject('npm', ['run', '--silent', 'bin-node'], { PATH: `${plainshDir};${process.env.PATH}` });
    assert.notEqual(result.status, 0, `npm run bin-node without node on PATH: ${said(result)}`);
    console.log(`ok: without node.exe on PATH: status ${result.status}`);
  },

  // npx is npx.cmd, which a bare name does not reach either. Node.js's
  // folder holds it beside an `npx` sh script, which Wine, unlike Windows,
  // would start as a Unix program: here npx.cmd is on PATH alone.
  'npm.PackageBinThroughNpxGivesOne': () => {
    const npxFolder = path.join(workDir, 'npx-only');
    fs.mkdirSync(npxFolder, { recursive: true });
    fs.copyFileSync(path.join(path.dirname(cli), 'npx.cmd'), path.join(npxFolder, 'npx.cmd'));
    const result = runInProject('npm', ['run', '--silent', 'bin-npx'], { PATH: `${NODE_ON_PATH.PATH};${npxFolder}` });
    assert.notEqual(result.status, 0, `npm run bin-npx: ${said(result)}`);
    assert.ok(!result.stdout.toString('latin1').includes('a b'), `the bin ran: ${said(result)}`);
    console.log(`ok: npx with-bin, npx.cmd on PATH: status ${result.status}`);
  },

  // `npm install-scripts approve` allows the script by the tarball's
  // absolute path, which a clone in another folder does not match: there
  // npm 12 blocks the script, and the install still ends with 0.
  'npm12.InstallScriptApprovalByNpmDoesNotTravel': () => {
    const origin = `${projectFolder('npm12')}-approved`;
    const folder = `${projectFolder('npm12')}-approved-clone`;
    writeProject('npm12', origin);
    const manifestFile = path.join(origin, 'package.json');
    const manifest = JSON.parse(fs.readFileSync(manifestFile, 'utf8'));
    delete manifest.allowScripts;
    fs.writeFileSync(manifestFile, JSON.stringify(manifest, null, 2));
    checked(runInProject('npm12', RECIPES.npm12.lock, NODE_ON_PATH, origin), 'npm12: writing the lock file');
    // npm approves only what is installed.
    checked(runInProject('npm12', RECIPES.npm12.install, NODE_ON_PATH, origin), 'npm12 ci');
    checked(runInProject('npm12', ['install-scripts', 'approve', 'with-install-script'], NODE_ON_PATH, origin),
      'npm install-scripts approve');
    const keys = Object.keys(JSON.parse(fs.readFileSync(manifestFile, 'utf8')).allowScripts || {});
    const absolute = `file:${path.join(origin, 'deps', 'with-install-script-1.0.0.tgz')}`;
    assert.deepEqual(keys.map((key) => key.toLowerCase()), [absolute.toLowerCase()], 'the key that npm wrote');
    console.log(`ok: npm install-scripts approve wrote the key ${keys[0]}`);
    cloneProject(origin, folder);
    const result = checked(runInProject('npm12', RECIPES.npm12.install, NODE_ON_PATH, folder), 'npm12 ci in the clone');
    assert.match(said(result), /install scripts blocked because they are not covered by allowScripts/, said(result));
    assert.ok(!fs.existsSync(installRecord(folder)), 'the install script ran');
    console.log('ok: in a clone elsewhere, npm ci ended with 0 and ran no install script: "install scripts blocked because they are not covered by allowScripts"');
    removeFolder(origin);
    removeFolder(folder);
  },

  // pnpm 11 and 12 read neither script-shell nor node-linker from .npmrc,
  // and say nothing of it: the script runs through cmd.exe.
  ...Object.fromEntries(['pnpm11', 'pnpm12'].map((name) => [`${name}.NpmrcScriptShellIsIgnored`, () => {
    const folder = managerProject(name, 'npmrc', NPM_SCRIPT);
    fs.writeFileSync(path.join(folder, '.npmrc'), PNPM.rcLines(plainsh));
    const got = checked(runManager(name, folder, ['config', 'get', 'script-shell']), `${name} config get`);
    assert.equal(got.stdout.toString('latin1').trim(), 'undefined', `${name} config get script-shell`);
    // cmd.exe runs `test_child.exe line a`, then fails on the rest.
    const result = runManager(name, folder, ['run', '--silent', 'syntax']);
    assert.notDeepEqual(result.stdout, expectedLine(NPM_SCRIPT), `the script reached the child as written`);
    assert.match(result.stdout.toString('latin1'), /^test_child\.exe line a ?$/, 'cmd.exe ran the script\'s first command');
    console.log(`ok: ${name}: .npmrc's script-shell is undefined to pnpm, and cmd.exe ran the script: ${show(result.stdout)}`);
    removeFolder(folder);
  }])),

  // yarn 4 has no setting for the program that runs scripts: it refuses
  // scriptShell, and runs scripts through a shell of its own, which reads
  // `&` as its syntax.
  'yarn4.TakesNoShellProgram': () => {
    const folder = managerProject('yarn4', 'shell', NPM_SCRIPT);
    // With CI set, as in CI, yarn 4 would refuse to write the lock file.
    const env = { ...NODE_ON_PATH, YARN_ENABLE_TELEMETRY: '0', YARN_ENABLE_GLOBAL_CACHE: '0',
      YARN_ENABLE_IMMUTABLE_INSTALLS: 'false' };
    const yarnrc = (lines) => fs.writeFileSync(path.join(folder, '.yarnrc.yml'),
      `npmRegistryServer: '${NO_REGISTRY}'\nenableTelemetry: false\n${lines}`);
    yarnrc(`scriptShell: '${plainsh}'\n`);
    const refused = runInProject('yarn4', ['run', 'syntax'], env, folder);
    assert.equal(refused.status, 1, `yarn run with scriptShell: ${said(refused)}`);
    assert.match(said(refused), /Unrecognized or legacy configuration settings found: scriptShell/);
    console.log('ok: yarn 4 refused scriptShell: "Unrecognized or legacy configuration settings found: scriptShell"');
    yarnrc('');
    checked(runInProject('yarn4', ['install'], env, folder), 'yarn install');
    const own = runInProject('yarn4', ['run', 'syntax'], env, folder);
    assert.notDeepEqual(own.stdout, expectedLine(NPM_SCRIPT), 'the script reached the child as written');
    console.log(`ok: yarn 4 ran the script through its own shell: status ${own.status}, ${JSON.stringify(said(own))}`);
    removeFolder(folder);
  },

  // bun takes only its own shell or the system's, cmd.exe, for scripts.
  'bun.TakesNoShellProgram': () => {
    const folder = managerProject('bun', 'shell', NPM_SCRIPT);
    const env = { ...NODE_ON_PATH, DO_NOT_TRACK: '1', BUN_INSTALL_CACHE_DIR: path.join(folder, 'cache') };
    const refused = runInProject('bun', ['run', `--shell=${plainsh}`, 'syntax'], env, folder);
    assert.equal(refused.status, 1, `bun run --shell=plainsh: ${said(refused)}`);
    assert.match(said(refused), /Expected --shell to be one of 'bun' or 'system'/);
    console.log(`ok: bun refused --shell=plainsh.exe: ${JSON.stringify(said(refused).split('\n').pop())}`);
    // Named in bunfig.toml, it is not used: bun's own shell reads `&`.
    fs.writeFileSync(path.join(folder, 'bunfig.toml'), `[run]\nshell = ${JSON.stringify(plainsh)}\n`);
    const ignored = runInProject('bun', ['run', 'syntax'], env, folder);
    assert.notDeepEqual(ignored.stdout, expectedLine(NPM_SCRIPT), 'bunfig.toml: the script reached the child as written');
    assert.match(said(ignored), /Background commands "&" are not supported/, said(ignored));
    console.log('ok: bunfig.toml\'s [run] shell is ignored: bun\'s own shell ran the script');
    fs.rmSync(path.join(folder, 'bunfig.toml'));
    // The system's shell is cmd.exe, whatever ComSpec names.
    const system = runInProject('bun', ['run', '--shell=system', 'syntax'], { ...env, ComSpec: plainsh }, folder);
    assert.notDeepEqual(system.stdout, expectedLine(NPM_SCRIPT), '--shell=system: the script reached the child as written');
    assert.match(system.stdout.toString('latin1'), /^test_child\.exe line a ?$/, 'cmd.exe ran the script\'s first command');
    console.log(`ok: bun --shell=system with ComSpec naming plainsh: cmd.exe ran the script, status ${system.status}`);
    removeFolder(folder);
  },

  'yarn.ConfigSet': configSetCase('yarn'),
  'pnpm.ConfigSet': configSetCase('pnpm'),

  // With the package installed, require('plainsh') is the image for this
  // Windows, inside node_modules, and serves as Node's shell.
  'npm.RequireGivesTheImageForThisWindows': () => {
    const folder = managerProject('npm', 'require', 'unused');
    fs.writeFileSync(path.join(folder, '.npmrc'), `registry=${NO_REGISTRY}\n`);
    addPackage('npm', folder);
    const probe = path.join(folder, 'probe.js');
    fs.writeFileSync(probe, `
      const shell = require('plainsh');
      const { images } = require('plainsh/images');
      const run = require('node:child_process').spawnSync(${JSON.stringify(LINE + TEXTS[2][1])}, { shell });
      require('node:fs').writeFileSync(process.argv[2], JSON.stringify({
        shell, images, status: run.status, stdout: run.stdout.toString('latin1') }));
    `);
    const report = path.join(folder, 'report.json');
    const arches = [process.execPath, ...(process.env.PLAINSH_TEST_NODE_X64 ? [process.env.PLAINSH_TEST_NODE_X64] : [])];
    const windows64 = Boolean(process.env.PROCESSOR_ARCHITEW6432) || process.arch === 'x64';
    for (const node of arches) {
      const env = { ...process.env, ...CHILD_ON_PATH };
      checked(childProcess.spawnSync(node, [probe, report], { cwd: folder, env, windowsHide: true }), `${node} probe.js`);
      const got = JSON.parse(fs.readFileSync(report, 'utf8'));
      const image = windows64 ? 'x64' : 'i386';
      const wanted = path.join(folder, 'node_modules', 'plainsh', windows64 ? 'AMD64' : 'x86', 'plainsh.exe');
      assert.equal(got.shell.toLowerCase(), wanted.toLowerCase(), `${node}: require('plainsh')`);
      assert.ok(fs.existsSync(got.shell), `${got.shell} does not exist`);
      assert.equal(got.images[image], got.shell, 'images names it');
      assert.equal(got.status, 0, `${node}: status`);
      assert.deepEqual(Buffer.from(got.stdout, 'latin1'), expectedLine(LINE + TEXTS[2][1]), `${node}: the child got ${got.stdout}`);
      console.log(`ok: ${node}: require('plainsh') is the ${image} image and runs the command exactly`);
    }
    removeFolder(folder);
  },

  // `shell: true`, and exec without a shell, take the shell from ComSpec,
  // as this process's own environment has it when it starts: set only in a
  // run's `env`, it is not looked at.
  'node.ComSpecCountsOnlyInTheParentsOwnEnvironment': () => {
    const command = `${LINE}"a b" a&b 100% %OS% ^x`;
    const folder = fs.mkdtempSync(path.join(workDir, 'comspec-'));
    const probe = path.join(folder, 'probe.js');
    fs.writeFileSync(probe, `
      const { spawnSync, execSync } = require('node:child_process');
      const command = ${JSON.stringify(command)};
      const runs = {
        'shell: true': spawnSync(command, { shell: true }).stdout,
        'execSync without a shell': execSync(command),
      };
      require('node:child_process').exec(command, { encoding: 'buffer' }, (error, stdout) => {
        runs['exec without a shell'] = stdout;
        require('node:fs').writeFileSync(process.argv[2], JSON.stringify(Object.fromEntries(
          Object.entries(runs).map(([key, value]) => [key, value.toString('latin1')]))));
      });
    `);
    const report = path.join(folder, 'report.json');
    checked(childProcess.spawnSync(process.execPath, [probe, report],
      { env: { ...process.env, ...CHILD_ON_PATH, ComSpec: plainsh }, windowsHide: true }), 'probe.js');
    for (const [how, got] of Object.entries(JSON.parse(fs.readFileSync(report, 'utf8')))) {
      assert.deepEqual(Buffer.from(got, 'latin1'), expectedLine(command), `${how}: the child got ${got}`);
      console.log(`ok: ComSpec naming plainsh in the parent's environment, ${how}: the child got the command exactly`);
    }
    const viaEnv = childProcess.spawnSync(command, { shell: true, env: { ...process.env, ...CHILD_ON_PATH, ComSpec: plainsh } });
    assert.notDeepEqual(viaEnv.stdout, expectedLine(command), 'ComSpec in env: plainsh ran');
    assert.match(viaEnv.stdout.toString('latin1'), /^test_child\.exe line "a b" a ?$/, `ComSpec in env: ${show(viaEnv.stdout)}`);
    console.log(`ok: ComSpec set only in a run's env: cmd.exe ran it: ${show(viaEnv.stdout)}`);
    removeFolder(folder);
  },

  'node.SpawnSyncKeepsEveryText': () => checkTexts((command) => runThrough(plainsh, command)),

  'node.ExecKeepsEveryText': async () => {
    const results = new Map();
    for (const [, text] of TEXTS) {
      results.set(LINE + text, await execSync(LINE + text));
    }
    checkTexts((command) => results.get(command));
  },

  'node.ExecSyncKeepsEveryText': () => checkTexts((command) => {
    try {
      const stdout = childProcess.execSync(command, { shell: plainsh, maxBuffer: 64 << 20, windowsHide: true });
      return { status: 0, stdout, stderr: Buffer.alloc(0) };
    } catch (error) {
      return error;
    }
  }),

  'node.UnicodeSpawnSyncKeepsEveryText': () =>
    checkTexts((command) => runThrough(plainsh, command), UNICODE_TEXTS, WLINE),

  'node.UnicodeExecKeepsEveryText': async () => {
    const results = new Map();
    for (const [, text] of UNICODE_TEXTS) {
      results.set(WLINE + text, await execSync(WLINE + text));
    }
    checkTexts((command) => results.get(command), UNICODE_TEXTS, WLINE);
  },

  'node.ChildStatusIsNotPassedOn': () => {
    const direct = childProcess.spawnSync(path.join(plainshDir, 'test_child.exe'), ['exit', '7']);
    assert.equal(direct.status, 7, 'the child itself ends with 7');
    const result = runThrough(plainsh, 'test_child.exe exit 7');
    assert.equal(result.status, 0, 'through plainsh');
    console.log('ok: the child ended with 7, plainsh with 0');
  },

  // plainsh-status.exe ends with the child's status, every bit of it, as
  // spawnSync and exec give it; one it cannot start gives 1, after its one
  // line on standard error.
  'node.StatusProgramEndsWithTheChildsStatus': async () => {
    for (const [command, status, plainshGives] of [['test_child.exe exit 0', 0, 0],
      ['test_child.exe exit 3', 3, 0], ['test_child.exe exit 256', 256, 0],
      ['test_child.exe exit 3221225786', 0xC000013A, 0], ['no-such-program-here.exe a', 1, 1]]) {
      const sync = runThrough(plainshStatus, command);
      assert.equal(sync.status, status, `spawnSync: ${command}`);
      assert.equal(sync.stdout.length, 0, `spawnSync: ${command}: it wrote something`);
      const said = status === 1 ? /^plainsh-status: cannot start "no-such-program-here\.exe": [^\r\n]+ \(error 2\)\r\n$/ : /^$/;
      assert.match(sync.stderr.toString('latin1'), said, `spawnSync: ${command}: its standard error`);
      const exec = await execSync(command, plainshStatus);
      assert.equal(exec.status, status, `exec: ${command}`);
      const plain = runThrough(plainsh, command);
      assert.equal(plain.status, plainshGives, `plainsh.exe: ${command}`);
      console.log(`ok: ${command}: spawnSync and exec gave ${status} through plainsh-status.exe, ${plain.status} through plainsh.exe`);
    }
  },

  'node.ChildErrorsArriveOnStandardOutput': () => {
    const result = runThrough(plainsh, 'test_child.exe stderr oops');
    assert.equal(result.status, 0);
    assert.equal(result.stdout.toString('latin1'), 'oops');
    assert.equal(result.stderr.length, 0, `standard error: ${show(result.stderr)}`);
    console.log('ok: the child\'s error output came on standard output, nothing on standard error');
  },

  'node.BinaryInputReachesTheChildIntact': () => {
    const input = binaryData(5 << 20, 0x9e3779b9);
    const result = runThrough(plainsh, 'test_child.exe cat', { input });
    assert.equal(result.status, 0);
    assert.equal(result.stdout.length, input.length, 'length');
    assert.ok(result.stdout.equals(input), 'the bytes differ');
    console.log(`ok: ${input.length} bytes through standard input and back`);
  },

  'node.RunsAtOnceKeepTheirOwnData': async () => {
    const runs = [];
    for (let i = 0; i < 16; ++i) {
      const input = binaryData(256 << 10, i + 1);
      runs.push(new Promise((resolve, reject) => {
        const child = startOnceMore(`run ${i}`,
          () => childProcess.spawn('test_child.exe cat', { shell: plainsh, windowsHide: true }));
        const out = [];
        child.stdout.on('data', (chunk) => out.push(chunk));
        child.on('error', reject);
        child.on('close', (status) => resolve({ i, status, input, stdout: Buffer.concat(out) }));
        child.stdin.end(input);
      }));
    }
    for (const run of await Promise.all(runs)) {
      assert.equal(run.status, 0, `run ${run.i}: status`);
      assert.ok(run.stdout.equals(run.input), `run ${run.i}: its data differ (${run.stdout.length} bytes)`);
    }
    console.log(`ok: ${runs.length} runs at once, each with its own data`);
  },

  'node.MissingProgramGivesOne': () => {
    const result = runThrough(plainsh, 'no-such-program-here.exe a b');
    assert.equal(result.status, 1);
    assert.equal(result.stdout.length + result.stderr.length, 0, 'plainsh wrote something');
    console.log('ok: status 1 and no output');
  },

  // Windows takes an unquoted program path up to each blank in turn, so
  // C:\Program.exe comes before C:\Program Files\...: quoting the program
  // is the cure.
  'node.ProgramPathWithBlanksNeedsQuotes': () => {
    const folder = fs.mkdtempSync(path.join(workDir, 'blanks-'));
    const program = path.join(folder, 'folder with blanks', 'test_child.exe');
    fs.mkdirSync(path.dirname(program));
    fs.copyFileSync(path.join(plainshDir, 'test_child.exe'), program);
    const quoted = `"${program}" line a`;
    const unquoted = `${program} line a`;
    const direct = runThrough(plainsh, quoted);
    assert.equal(direct.status, 0, 'quoted: status');
    assert.deepEqual(direct.stdout, expectedLine(quoted), `quoted: the child got ${show(direct.stdout)}`);
    // Unquoted, the program is found at the last blank. Wine then hands the
    // child its path in quotes, where Windows leaves the line as it is.
    const found = runThrough(plainsh, unquoted);
    assert.equal(found.status, 0, 'unquoted: status');
    assert.ok(found.stdout.equals(expectedLine(unquoted)) || found.stdout.equals(expectedLine(quoted)),
      `unquoted: the child got ${show(found.stdout)}`);
    // A program at the first blank runs in its place, given "with" as its
    // first word, which test_child.exe knows nothing of: it prints nothing.
    fs.copyFileSync(path.join(plainshDir, 'test_child.exe'), path.join(folder, 'folder.exe'));
    const shadowed = runThrough(plainsh, unquoted);
    assert.equal(shadowed.status, 0, 'unquoted, shadowed: a child ran');
    assert.equal(shadowed.stdout.length, 0, `unquoted, shadowed: ${show(shadowed.stdout)}`);
    const stillQuoted = runThrough(plainsh, quoted);
    assert.deepEqual(stillQuoted.stdout, expectedLine(quoted), 'quoted, with folder.exe beside');
    removeFolder(folder);
    console.log('ok: the quoted path runs its program; unquoted, folder.exe ran in its place');
  },

  // The x64 image, from the x64 Node.js: a program only in the 64-bit
  // System32 is found by its name and by its path, and there is no
  // Sysnative for a 64-bit program.
  'node.System32IsTheSixtyFourBitFolder': () => {
    assert.equal(process.arch, 'x64', 'the x64 Node.js');
    const windows = process.env.SystemRoot;
    // A name of this run's own: Node.js 24 and 26 run this side by side in
    // one prefix.
    const name = `plainsh_host_native_only_${process.pid}.exe`;
    const system32 = path.join(windows, 'System32', name);
    fs.copyFileSync(path.join(plainshDir, 'test_child.exe'), system32);
    try {
      assert.ok(!fs.existsSync(path.join(windows, 'SysWOW64', name)), 'the copy reached SysWOW64');
      for (const [why, program, status] of [
        ['by its name', name, 0],
        ['by its System32 path', system32, 0],
        ['by a Sysnative path', path.join(windows, 'Sysnative', name), 1],
      ]) {
        const command = `${program} line x`;
        const result = runThrough(plainsh, command);
        assert.equal(result.status, status, `${why}: status`);
        assert.deepEqual(result.stdout, status ? Buffer.alloc(0) : expectedLine(command),
          `${why}: the child got ${show(result.stdout)}`);
        console.log(`ok: ${why}: status ${status}`);
      }
    } finally {
      fs.rmSync(system32, { force: true });
    }
  },

  // The same texts through cmd.exe, recorded for the comparison in the
  // README: only plainsh's column is checked. cmd.exe runs in a folder of
  // its own, where its redirections may leave files, and finds the child by
  // PATH.
  'node.CmdComparison': () => {
    const folder = fs.mkdtempSync(path.join(workDir, 'cmd-'));
    const env = { ...process.env, PATH: `${plainshDir};${process.env.PATH}` };
    const rows = ['| command text | cmd.exe | plainsh.exe |', '|---|---|---|'];
    const texts = [...TEXTS.map((row) => [...row, LINE]), ...UNICODE_TEXTS.map((row) => [...row, WLINE])];
    for (const [why, text, head] of texts) {
      const command = head + text;
      const viaPlainsh = runThrough(plainsh, command);
      assert.deepEqual(viaPlainsh.stdout, expectedLine(command), `${why}: plainsh changed it`);
      // cmd.exe adds no space after the command: that alone is no change.
      const viaCmd = runThrough('cmd.exe', command, { cwd: folder, env });
      const encoding = head === WLINE ? 'utf16le' : 'latin1';
      const cmdKept = viaCmd.stdout.equals(expectedLine(command)) ||
        viaCmd.stdout.equals(Buffer.from(command, encoding));
      const got = viaCmd.stdout.length ? viaCmd.stdout : Buffer.from(
        `(no child; status ${viaCmd.status}) ${viaCmd.stderr.toString('latin1').trim()}`.trim(), 'latin1');
      const shown = text.length > 60 ? why : `\`${text.replace(/\t/g, '\\t')}\``;
      const cell = (value) => value.replace(/\|/g, '\\|');
      rows.push(`| ${cell(shown)} | ${cmdKept ? 'kept' : `changed: ${cell(show(got, viaCmd.stdout.length ? encoding : 'latin1'))}`} | kept |`);
    }
    const table = rows.join('\n') + '\n';
    fs.writeFileSync(path.join(workDir, 'cmd-comparison.md'), table);
    removeFolder(folder);
    console.log(table);
  },

  'npm.ScriptShellOption': () => {
    const folder = npmProject('option', NPM_SCRIPT);
    checkNpmRun(folder, [`--script-shell=${plainsh}`]);
  },

  'npm.ProjectNpmrc': () => {
    const folder = npmProject('npmrc', NPM_SCRIPT);
    fs.writeFileSync(path.join(folder, '.npmrc'), `script-shell=${plainsh}\n`);
    checkNpmRun(folder, []);
  },

  'npm.UnicodeScript': () => {
    const folder = npmProject('unicode', NPM_UNICODE_SCRIPT);
    checkNpmRun(folder, [`--script-shell=${plainsh}`], NPM_UNICODE_SCRIPT);
  },

  // npm reads its config files as ini: a backslash escapes the next
  // character, and `#` or `;` starts a comment.
  'npm.ConfigPathsKeepOnlyEscapedBackslashes': () => {
    const folder = npmProject('paths', 'unused');
    const get = () => checked(npm(folder, ['config', 'get', 'script-shell']), 'npm config get')
      .stdout.toString('latin1').trim();
    checked(npm(folder, ['config', 'set', 'script-shell', '\\\\server\\share\\plainsh.exe']), 'npm config set');
    assert.equal(get(), '\\server\\share\\plainsh.exe', 'a UNC path set by npm config set');
    fs.rmSync(path.join(folder, 'user.npmrc'));
    for (const [why, line, value] of [
      ['a # in a path', 'C:\\Tools#2\\plainsh.exe', 'C:\\Tools'],
      ['a UNC path, escaped', '\\\\\\\\server\\\\share\\plainsh.exe', '\\\\server\\share\\plainsh.exe'],
      ['a # and a ;, escaped', 'C:\\Tools\\#2\\;x\\plainsh.exe', 'C:\\Tools#2;x\\plainsh.exe'],
    ]) {
      fs.writeFileSync(path.join(folder, '.npmrc'), `script-shell=${line}\n`);
      assert.equal(get(), value, why);
      console.log(`ok: ${why}: script-shell=${line} reads as ${value}`);
    }
    removeFolder(folder);
  },

  'npm.ConfigSet': () => {
    const folder = npmProject('config', NPM_SCRIPT);
    const set = npm(folder, ['config', 'set', 'script-shell', plainsh]);
    assert.equal(set.status, 0, `npm config set: ${set.stderr}`);
    checkNpmRun(folder, []);
  },
};

// CASE may name several, separated by commas, for one start of Node.js
// where each start is dear (under emulation): each runs whatever the one
// before it did.
// The groups of cases that the build's test lists and the test bundle's
// runner take from here, each name written in this file alone: `node`,
// Node.js's own cases that hold on every Windows; `manager`, each
// manager's cases with the script shell alone; `project`, those in its real
// project, installed by the first, which the others share. MANAGER.CASE is
// a case of each manager's.
const GROUPS = {
  node: ['node.SpawnSyncKeepsEveryText', 'node.ExecKeepsEveryText',
    'node.UnicodeSpawnSyncKeepsEveryText', 'node.UnicodeExecKeepsEveryText',
    'node.ChildStatusIsNotPassedOn', 'node.ChildErrorsArriveOnStandardOutput',
    'node.BinaryInputReachesTheChildIntact', 'node.RunsAtOnceKeepTheirOwnData',
    'node.MissingProgramGivesOne', 'node.ExecSyncKeepsEveryText',
    'node.ComSpecCountsOnlyInTheParentsOwnEnvironment', 'node.StatusProgramEndsWithTheChildsStatus'],
  manager: ['DevDependencyWithRelativeScriptShell', 'ChildStatusIsNotReported',
    'ChildStatusIsTheScriptsThroughPlainshStatus', 'FailedStartIsSaid'],
  project: ['InstallScriptRunsUnderTheRecipe', 'FailingTestFailsUnderTheRecipe',
    'PackageBinByBareNameGivesOne', 'PackageBinThroughNodeGetsItsArgumentsExactly',
    'ArgumentsAfterTheScriptNameAsEachManagerQuotesThem'],
};

// `host_test.js --list GROUP` prints a group's names, one a line;
// `host_test.js --header FILE` writes them as the bundle's runner's C++
// table, where it differs; `host_test.js --shards COUNT CASES` prints each
// of COUNT shards' cases of CASES (a list with commas), a line each.
function listed(option, operand) {
  const missing = Object.entries(GROUPS).flatMap(([group, names]) =>
    names.filter((name) => !CASES[group === 'node' ? name : `npm.${name}`]));
  if (missing.length) {
    console.log(`the groups name cases that are not here: ${missing.join(' ')}`);
    return 2;
  }
  if (option === '--shards') {
    for (let index = 0; index < Number(operand); index++) {
      process.env.GTEST_TOTAL_SHARDS = operand;
      process.env.GTEST_SHARD_INDEX = String(index);
      console.log(shardOf(process.argv[4].split(',')).join(','));
    }
    return 0;
  }
  if (option === '--list' && GROUPS[operand]) {
    console.log(GROUPS[operand].join('\n'));
    return 0;
  }
  if (option !== '--header' || !operand) {
    console.log(`usage: host_test.js --list ${Object.keys(GROUPS).join('|')} | --header FILE | --shards COUNT CASES`);
    return 2;
  }
  const wide = (name) => `    L"${name}",\n`;
  const text = '// The host tests\' cases that hold on every Windows: Node.js\'s own, and\n' +
    '// each manager\'s script shell and real project. Written by the build from\n' +
    '// tests/hosts/host_test.js (--header).\n' +
    `wchar_t const NODE_CASES[] =\n    L"${GROUPS.node.join(',')}";\n` +
    `wchar_t const *const MANAGER_CASES[] = {\n${[...GROUPS.manager, ...GROUPS.project].map(wide).join('')}};\n` +
    '// The cases from this one on run the README\'s recipe in its project.\n' +
    `constexpr DWORD FIRST_RECIPE_CASE = ${GROUPS.manager.length};\n`;
  if (!fs.existsSync(operand) || fs.readFileSync(operand, 'utf8') !== text) {
    fs.mkdirSync(path.dirname(operand), { recursive: true });
    fs.writeFileSync(operand, text);
  }
  return 0;
}

// GoogleTest's shard of a list of cases, where the environment names one,
// as the test bundle's proofs ask of a long part so that its halves run side
// by side: every GTEST_TOTAL_SHARDS-th case from the GTEST_SHARD_INDEX-th.
// A project's install case takes as long as its other cases together: it
// is the first shard, alone, and the others are dealt over the rest.
function shardOf(names) {
  const total = Number(process.env.GTEST_TOTAL_SHARDS || 1);
  const index = Number(process.env.GTEST_SHARD_INDEX || 0);
  const installs = names.filter((name) => name.split('.')[1] === GROUPS.project[0]);
  if (total < 2 || !installs.length) {
    return names.filter((name, at) => total < 2 || at % total === index);
  }
  if (index === 0) {
    return installs;
  }
  return names.filter((name) => !installs.includes(name))
    .filter((name, at) => at % (total - 1) === index - 1);
}

// A project case of a shard whose project's install case (its group's
// first, which checks each step) is another shard's: the project is
// installed here too, as that case installs it, each step checked.
function installProject(name) {
  const recipe = RECIPES[name];
  lockAndClone(name);
  checked(runInProject(name, recipe.install), `${name} ${recipe.install.join(' ')}`);
  console.log(`ok: ${name}: the project installed for this shard's cases`);
}

async function main() {
  if (caseName && caseName.startsWith('--')) {
    return listed(caseName, plainshDir);
  }
  const all = caseName.split(',');
  const names = shardOf(all);
  const unknown = names.filter((name) => !CASES[name]);
  if (unknown.length) {
    console.log(`no such case: ${unknown.join(' ')}; the cases: ${Object.keys(CASES).join(' ')}`);
    return 2;
  }
  fs.mkdirSync(workDir, { recursive: true });
  let status = 0;
  const results = [];
  const installed = new Set();
  for (const name of names) {
    if (names.length > 1) {
      console.log(`case ${name}`);
    }
    const started = Date.now();
    let failure = null;
    const [manager, bare] = name.split('.');
    const install = `${manager}.${GROUPS.project[0]}`;
    try {
      if (GROUPS.project.includes(bare) && all.includes(install) && !names.includes(install) &&
          !installed.has(manager)) {
        installed.add(manager);
        installProject(manager);
      }
      await CASES[name]();
    } catch (error) {
      console.log(`FAILED: ${names.length > 1 ? `${name}: ` : ''}${error.message}`);
      failure = error.message;
      status = 1;
    }
    results.push({ name, failure, seconds: (Date.now() - started) / 1000 });
  }
  removeBusyFolders();
  if (process.env.PLAINSH_TEST_RESULTS) {
    writeResults(process.env.PLAINSH_TEST_RESULTS, results);
  }
  return status;
}

// The cases' results for the test bundle's runner, which makes its JUnit
// XML of them: a line for each, passed or FAILED, its seconds, its name
// and why it failed, with tabs between.
function writeResults(file, results) {
  const field = (text) => String(text).replace(/[\t\r\n]+/g, ' ');
  fs.writeFileSync(file, results.map(({ name, failure, seconds }) =>
    [failure === null ? 'passed' : 'FAILED', seconds.toFixed(3), field(name)]
      .concat(failure === null ? [] : [field(failure)]).join('\t') + '\n').join(''));
}

main().then((status) => { process.exitCode = status; });
