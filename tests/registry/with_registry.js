// Runs a command with an npm registry of the tests' own beside it: a
// verdaccio server on 127.0.0.1, on a port that was free, that serves the
// fixture packages and nothing else (no uplink), started here and stopped
// when the command ends. Run by a Linux node (22 or later):
//   node with_registry.js VERDACCIO NPM_CLI WORK TARBALL... -- COMMAND...
// VERDACCIO is the folder where package-lock.json's tree was installed,
// NPM_CLI the npm that publishes each TARBALL. The command gets the
// registry's address in PLAINSH_TEST_REGISTRY and the token of its one
// user, who may publish, in PLAINSH_TEST_REGISTRY_TOKEN, and its status is
// this script's; a registry that cannot be started fails with the reason.
'use strict';
const childProcess = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const http = require('node:http');
const net = require('node:net');
const path = require('node:path');

const dashes = process.argv.indexOf('--');
const [verdaccio, npmCli, workDir, ...tarballs] = process.argv.slice(2, dashes);
const command = process.argv.slice(dashes + 1);
const START_MS = 60000;

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

function request(method, url, body) {
  return new Promise((resolve, reject) => {
    const data = body === undefined ? undefined : JSON.stringify(body);
    const req = http.request(url, {
      method, headers: data ? { 'content-type': 'application/json', 'content-length': Buffer.byteLength(data) } : {},
    }, (res) => {
      const chunks = [];
      res.on('data', (chunk) => chunks.push(chunk));
      res.on('end', () => resolve({ status: res.statusCode, text: Buffer.concat(chunks).toString() }));
    });
    req.on('error', reject);
    req.end(data);
  });
}

function fail(why, log) {
  const said = log && fs.existsSync(log) ? fs.readFileSync(log, 'utf8').split('\n').slice(-20).join('\n') : '';
  console.log(`FAILED: the test registry: ${why}${said ? `\n${said}` : ''}`);
  process.exitCode = 1;
}

// Starts verdaccio on a port that was free, and waits until it answers
// there: its own log names the address once it listens, so that another
// registry that took the same port meanwhile is never taken for it. One
// that could not listen (the port taken) is started again on another.
async function startServer(config, log) {
  for (let tries = 1; ; tries++) {
    const port = await freePort();
    const url = `http://127.0.0.1:${port}/`;
    const server = childProcess.spawn(process.execPath,
      [path.join(verdaccio, 'node_modules', 'verdaccio', 'bin', 'verdaccio'), '--config', config,
        '--listen', `127.0.0.1:${port}`],
      { stdio: ['ignore', fs.openSync(log, 'w'), fs.openSync(log, 'a')] });
    let exited = null;
    server.on('exit', (code, signal) => { exited = signal || code; });
    const started = Date.now();
    for (;;) {
      const said = fs.existsSync(log) ? fs.readFileSync(log, 'utf8') : '';
      if (exited !== null) {
        if (/EADDRINUSE/.test(said) && tries < 5) {
          break;
        }
        throw Object.assign(new Error(`verdaccio ended with ${exited} before it answered on ${url}`), { log });
      }
      if (said.includes(url)) {
        const ping = await request('GET', `${url}-/ping`).catch(() => null);
        if (ping && ping.status === 200) {
          return { server, url, port };
        }
      }
      if (Date.now() - started > START_MS) {
        server.kill();
        throw Object.assign(new Error(`nothing answered on ${url} after ${START_MS} ms`), { log });
      }
      await new Promise((resolve) => setTimeout(resolve, 200));
    }
  }
}

async function main() {
  fs.rmSync(workDir, { recursive: true, force: true });
  fs.mkdirSync(workDir, { recursive: true });
  const config = path.join(workDir, 'config.yaml');
  const log = path.join(workDir, 'verdaccio.log');
  fs.writeFileSync(config, [
    `storage: ${JSON.stringify(path.join(workDir, 'storage'))}`,
    'auth:',
    '  htpasswd:',
    `    file: ${JSON.stringify(path.join(workDir, 'htpasswd'))}`,
    '    max_users: 1',
    'uplinks: {}',
    'packages:',
    "  '**':",
    '    access: $all',
    '    publish: $authenticated',
    'log: { type: stdout, format: pretty, level: warn }',
    'web: { enable: false }',
    '',
  ].join('\n'));
  let started;
  try {
    started = await startServer(config, log);
  } catch (error) {
    return fail(error.message, error.log);
  }
  const { server, url, port } = started;
  try {
    console.log(`the test registry answers on ${url}`);

    // One user, with a password of this run's own, publishes the fixtures.
    const user = 'plainsh-tests';
    const added = await request('PUT', `${url}-/user/org.couchdb.user:${user}`,
      { name: user, password: crypto.randomBytes(18).toString('base64url') });
    const token = added.status === 201 ? JSON.parse(added.text).token : null;
    if (!token) {
      return fail(`no user: ${added.status} ${added.text}`, log);
    }
    const npmrc = path.join(workDir, 'publish.npmrc');
    fs.writeFileSync(npmrc, `registry=${url}\n//127.0.0.1:${port}/:_authToken=${token}\n`);
    for (const tarball of tarballs) {
      const published = childProcess.spawnSync(process.execPath, [npmCli, 'publish', tarball], {
        cwd: workDir, encoding: 'utf8',
        env: { PATH: process.env.PATH, HOME: workDir, npm_config_userconfig: npmrc,
          npm_config_cache: path.join(workDir, 'cache'), npm_config_update_notifier: 'false' },
      });
      if (published.status !== 0) {
        return fail(`npm publish ${path.basename(tarball)}: ${published.stdout}${published.stderr}`, log);
      }
      console.log(`published ${path.basename(tarball)}`);
    }
    fs.rmSync(npmrc);

    const [program, ...words] = command;
    const ran = childProcess.spawnSync(program, words,
      { stdio: 'inherit', env: { ...process.env, PLAINSH_TEST_REGISTRY: url, PLAINSH_TEST_REGISTRY_TOKEN: token } });
    process.exitCode = ran.status === null ? 1 : ran.status;
    if (ran.error) {
      console.log(`FAILED: ${program}: ${ran.error.message}`);
    }
  } finally {
    server.kill();
  }
}

main().catch((error) => fail(error.message));
