// The release's npm step (scripts/release/publish_npm.sh) run as the
// workflow runs it, against the tests' own registry, under
// tests/registry/with_registry.js, which gives its address and a token that
// may publish:
//   node rehearse_npm.js SOURCE TARBALL NPM_CLI WORK
// - The package is published: the registry had never had it (npm view
//   says E404), and then has its version.
// - Run again, the step skips the version, holds the registry's integrity of
//   it to the tarball's, and ends with 0.
// - Into a fresh project, plainsh is installed by name from the registry,
//   the README's line is committed, and a dependency with an install script
//   is added with the option that the README gives: the install script
//   runs. A passing script ends with 0 and a failing one with its status,
//   through the package's plainsh-status.
// - The next version, which the registry lacks of a package that it has,
//   the step publishes; a tarball of that version with other bytes it
//   refuses.
'use strict';
const childProcess = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const [source, tarball, npmCli, workDir] = process.argv.slice(2);
const registry = process.env.PLAINSH_TEST_REGISTRY;
const token = process.env.PLAINSH_TEST_REGISTRY_TOKEN;
const failures = [];

function check(what, ok, said = '') {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}${ok ? '' : `\n${said}`}`);
  if (!ok) {
    failures.push(what);
  }
}

fs.rmSync(workDir, { recursive: true, force: true });
const bin = path.join(workDir, 'bin');
fs.mkdirSync(bin, { recursive: true });
// `npm` on PATH, as setup-node leaves it.
fs.writeFileSync(path.join(bin, 'npm'), `#!/bin/sh\nexec "${process.execPath}" "${npmCli}" "$@"\n`, { mode: 0o755 });
const { host } = new URL(registry);
const userconfig = path.join(workDir, 'user.npmrc');
fs.writeFileSync(userconfig, `registry=${registry}\n//${host}/:_authToken=${token}\n`);
const env = {
  PATH: `${bin}:${path.dirname(process.execPath)}:/usr/bin:/bin`,
  HOME: workDir,
  npm_config_userconfig: userconfig,
  npm_config_cache: path.join(workDir, 'cache'),
  npm_config_update_notifier: 'false',
  npm_config_audit: 'false',
  npm_config_fund: 'false',
};

function run(program, words, cwd = workDir) {
  const ran = childProcess.spawnSync(program, words, { cwd, env, encoding: 'utf8', timeout: 300000 });
  return { status: ran.status, said: `${ran.stdout}${ran.stderr}${ran.error ? ran.error.message : ''}` };
}

const manifest = JSON.parse(childProcess.execFileSync('tar', ['-xOzf', tarball, 'package/package.json']));
const wanted = `${manifest.name}@${manifest.version}`;
const publish = (file = tarball) =>
  run('bash', [path.join(source, 'scripts', 'release', 'publish_npm.sh'), file, '--access', 'public']);

const first = publish();
check(`the step publishes ${wanted}, which the registry never had`,
  first.status === 0 && first.said.includes(`publishing ${wanted}`), first.said);
const viewed = run('npm', ['view', wanted, 'version']);
check(`the registry has ${wanted}`, viewed.status === 0 && viewed.said.trim() === manifest.version, viewed.said);
const again = publish();
check('run again, the step skips the version, finds the registry\'s bytes this build\'s, and ends with 0',
  again.status === 0 && again.said.includes('on the registry already') &&
  again.said.includes('this build\'s bytes') && !again.said.includes('publishing'), again.said);

const project = path.join(workDir, 'project');
fs.mkdirSync(project);
fs.writeFileSync(path.join(project, 'package.json'), JSON.stringify({
  name: 'plainsh-rehearsal', version: '1.0.0', private: true,
  scripts: { pass: 'node -e "process.exit(0)"', fail: 'node -e "process.exit(3)"' },
}, null, 2));
const added = run('npm', ['install', '--save-dev', 'plainsh'], project);
const lock = fs.existsSync(path.join(project, 'package-lock.json'))
  ? JSON.parse(fs.readFileSync(path.join(project, 'package-lock.json'), 'utf8')) : {};
const locked = (lock.packages || {})['node_modules/plainsh'] || {};
check(`npm install --save-dev plainsh installs ${wanted} from the registry`,
  added.status === 0 && locked.version === manifest.version && String(locked.resolved).startsWith(registry), added.said);
fs.writeFileSync(path.join(project, '.npmrc'), 'script-shell=node_modules/plainsh/${PROCESSOR_ARCHITECTURE}/plainsh-status\n');
const dependency = run('npm', ['install', '--save-dev', 'with-install-script@1.0.0', '--script-shell='], project);
const record = path.join(project, 'node_modules', 'with-install-script', 'installed.json');
check('a dependency with an install script, added with --script-shell=: its install script ran',
  dependency.status === 0 && fs.existsSync(record), dependency.said);
for (const [script, status] of [['pass', 0], ['fail', 3]]) {
  const ran = run('npm', ['run', script], project);
  check(`npm run ${script}, through plainsh-status: status ${ran.status}`, ran.status === status, ran.said);
}
check('the committed line names a file of the package',
  fs.existsSync(path.join(project, 'node_modules', 'plainsh', '${PROCESSOR_ARCHITECTURE}', 'plainsh-status')));

// The next release: a version that the registry does not have, of a
// package that it has, is published. The same package, its version one
// patch on.
const next = path.join(workDir, 'next');
fs.mkdirSync(next);
childProcess.execFileSync('tar', ['-xzf', tarball, '-C', next]);
const [major, minor, patch] = manifest.version.split('.').map(Number);
const nextVersion = `${major}.${minor}.${patch + 1}`;
fs.writeFileSync(path.join(next, 'package', 'package.json'), JSON.stringify({ ...manifest, version: nextVersion }, null, 2));
const nextTarball = path.join(workDir, `plainsh-${nextVersion}.tgz`);
childProcess.execFileSync('tar', ['-czf', nextTarball, '-C', next, 'package']);
const later = publish(nextTarball);
const laterViewed = run('npm', ['view', `${manifest.name}@${nextVersion}`, 'version']);
check(`the step publishes ${manifest.name}@${nextVersion}, a version that the registry lacks of a package that it has`,
  later.status === 0 && later.said.includes(`publishing ${manifest.name}@${nextVersion}`) &&
  laterViewed.said.trim() === nextVersion, `${later.said}\n${laterViewed.said}`);

// The same version from other bytes, as a version published by hand from
// anything but the release's own tarball: the step refuses it.
fs.writeFileSync(path.join(next, 'package', 'other.txt'), 'not the release\n');
const otherTarball = path.join(workDir, `other-${nextVersion}.tgz`);
childProcess.execFileSync('tar', ['-czf', otherTarball, '-C', next, 'package']);
const other = publish(otherTarball);
check(`the step refuses ${manifest.name}@${nextVersion} of other bytes than the registry's`,
  other.status === 1 && other.said.includes('not the release\'s package') && !other.said.includes('publishing'),
  other.said);

console.log(`${failures.length} failed`);
process.exitCode = failures.length ? 1 : 0;
