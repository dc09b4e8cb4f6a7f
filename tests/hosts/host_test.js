// plainsh.exe as real host programs use it: Node.js's child_process with
// `shell` set to plainsh.exe, and npm's run-script with `script-shell`.
// Run by the Windows node.exe under Wine:
//   node.exe host_test.js CASE PLAINSH_DIR WORK_DIR [NPM_CLI]
// PLAINSH_DIR holds plainsh.exe and test_child.exe, which writes its own
// command line (`line`), copies standard input to output (`cat`), writes to
// standard error (`stderr`) or ends with a status (`exit`). The results go
// to standard output, which the Wine runner sends to a file: Node's console
// fails on a Unix pipe under Wine.
'use strict';
const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const [caseName, plainshDir, workDir, npmCli] = process.argv.slice(2);
const plainsh = path.join(plainshDir, 'plainsh.exe');
const LIMIT = 25599; // the longest command text, its spaces included

// Command texts that a shell would read as syntax or quoting. Each is given
// as the arguments of `test_child.exe line`; the child must receive the
// command exactly, followed by one space.
const LINE = 'test_child.exe line ';
const TEXTS = [
  ['blanks and tabs', 'a  b\t\tc   d'],
  ['quoted groups', '"a b" c "d\te"'],
  ['escaped quotes', '\\"a\\" "b \\"c\\" d"'],
  ['backslashes before a quote', '"C:\\dir\\\\" a\\\\\\"b \\\\"c"'],
  ['a backslash ending a word and the command', 'C:\\dir\\ x\\\\ end\\'],
  ['an empty quoted word', '"" x ""'],
  ['cmd.exe syntax: & | < >', 'a&b|c<d>e && f || g'],
  ['cmd.exe syntax: ^ % !', 'a^b ^^ %PATH% %% !PATH! !'],
  ['cmd.exe syntax: parentheses', '(a) (b & c) ")"'],
  ['a character of the ANSI code page', 'caf\u00e9 \u00a7'],
  ['a command near the 25599-byte limit', 'x'.repeat(LIMIT - LINE.length - 1)],
];

// Texts outside the ANSI code page, given to `test_child.exe wline`, which
// writes its command line in UTF-16: each must reach it code unit for code
// unit.
const WLINE = 'test_child.exe wline ';
const UNICODE_TEXTS = [
  ['Greek, Cyrillic, CJK and Hangul', 'λόγος привет 中文 한국어'],
  ['in quoted groups, with escaped quotes', '"λόγος \\"привет\\"" \\"中文\\" "한국어"'],
  ['before a trailing backslash', '"C:\\привет\\\\" C:\\中文\\'],
  ['outside the BMP', '😀 𝄞 "𠀀 𝒳"'],
  ['Hebrew and Arabic', 'עברית "مرحبا بالعالم"'],
  ['combining marks', 'e\u0301 "a\u0308\u0323"'],
  ['no-break space, U+2028, U+FEFF, U+FFFD', 'a\u00a0b \u2028 "\ufeff\ufffd"'],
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

function runThrough(shell, command, options = {}) {
  return childProcess.spawnSync(command, {
    shell,
    maxBuffer: 64 << 20,
    windowsHide: true,
    ...options,
  });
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

function execSync(command) {
  // child_process.exec, waited for: it always runs through the shell.
  return new Promise((resolve) => {
    childProcess.exec(command, { shell: plainsh, encoding: 'buffer', maxBuffer: 64 << 20 },
      (error, stdout, stderr) => resolve({ status: error ? error.code : 0, stdout, stderr }));
  });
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
  return childProcess.spawnSync(process.execPath, [npmCli, ...args], { cwd: folder, env, windowsHide: true });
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
  fs.rmSync(folder, { recursive: true, force: true });
}

const CASES = {
  'node.SpawnSyncKeepsEveryText': () => checkTexts((command) => runThrough(plainsh, command)),

  'node.ExecKeepsEveryText': async () => {
    const results = new Map();
    for (const [, text] of TEXTS) {
      results.set(LINE + text, await execSync(LINE + text));
    }
    checkTexts((command) => results.get(command));
  },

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
        const child = childProcess.spawn('test_child.exe cat', { shell: plainsh, windowsHide: true });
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
    fs.rmSync(folder, { recursive: true, force: true });
    console.log('ok: the quoted path runs its program; unquoted, folder.exe ran in its place');
  },

  // The x64 image, from the x64 Node.js: a program only in the 64-bit
  // System32 is found by its name and by its path, and there is no
  // Sysnative for a 64-bit program.
  'node.System32IsTheSixtyFourBitFolder': () => {
    assert.equal(process.arch, 'x64', 'the x64 Node.js');
    const windows = process.env.SystemRoot;
    const name = 'plainsh_host_native_only.exe';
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
    fs.rmSync(folder, { recursive: true, force: true });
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

  'npm.ConfigSet': () => {
    const folder = npmProject('config', NPM_SCRIPT);
    const set = npm(folder, ['config', 'set', 'script-shell', plainsh]);
    assert.equal(set.status, 0, `npm config set: ${set.stderr}`);
    checkNpmRun(folder, []);
  },
};

async function main() {
  const run = CASES[caseName];
  if (!run) {
    console.log(`no such case: ${caseName}; the cases: ${Object.keys(CASES).join(' ')}`);
    return 2;
  }
  fs.mkdirSync(workDir, { recursive: true });
  try {
    await run();
    return 0;
  } catch (error) {
    console.log(`FAILED: ${error.message}`);
    return 1;
  }
}

main().then((status) => { process.exitCode = status; });
