'use strict';
// The README's recipe for each package manager, which the Windows host
// tests (host_test.js) and the Linux ones (team_test.js) both follow: the
// line that names the script shell, the commands that write the lock file
// and install from it, and the lines that let a dependency's install
// script run.

// The recipe's lines, each the same on every machine of a team, Linux and
// macOS among them. npm and pnpm put in PROCESSOR_ARCHITECTURE, which
// every Windows process has, x86, AMD64 or ARM64; the package has a folder
// of each name, with that Windows's image. Where it is
// unset, npm leaves the variable as written, which the package has a
// folder of too, and pnpm puts in `.`: both hold the sh script that Linux
// and macOS run. yarn 1 throws on an unset variable, so its line names
// none, and the package's top folder with the i386 images. The name has
// no extension: Windows's search adds .exe, Linux takes it as it is.
// Forward slashes: before `${`, a backslash would escape it. The line
// names plainsh-status, so that a script that fails fails its run.
const RECIPE_SHELL = {
  npm: 'node_modules/plainsh/${PROCESSOR_ARCHITECTURE}/plainsh-status',
  pnpm: 'node_modules/plainsh/${PROCESSOR_ARCHITECTURE-.}/plainsh-status',
  yarn: 'node_modules/plainsh/plainsh-status',
};

// The committed line that names the script shell SHELL, in the file that
// each manager reads it from, as [FILE, TEXT]; `recipeFile(MANAGER, SHELL)`
// finds a manager's by its name or its family's. In yarn 1's quoted string
// each backslash is doubled.
const RECIPE_FILES = {
  npm: (shell) => ['.npmrc', `script-shell=${shell}\n`],
  yarn: (shell) => ['.yarnrc', `script-shell "${shell.replace(/\\/g, '\\\\')}"\n`],
  pnpm: (shell) => ['.npmrc', `script-shell=${shell}\n`],
  pnpm11: (shell) => ['pnpm-workspace.yaml', `scriptShell: '${shell}'\n`],
};
RECIPE_FILES.pnpm12 = RECIPE_FILES.pnpm11;
const recipeFile = (manager, shell) =>
  (RECIPE_FILES[manager] || RECIPE_FILES[manager.replace(/\d+$/, '')])(shell);

// What each manager runs to write the lock file, the fresh clone's install
// from it under the recipe, and that install without the recipe's part for
// installs, where it has one, with what then comes of the install script.
// npm and pnpm 10 run a dependency's install scripts with the project's
// script shell, from the dependency's folder, where the relative path is
// not found, so the recipe gives those installs their default shell again
// with an empty script shell, which each system reads as its own default
// (cmd.exe, sh); yarn 1 runs them through that default whatever .yarnrc
// says. pnpm 11 and 12
// find the path from the project's root, so without the option the
// scripts run through plainsh. `files` are the recipe's other lines, added
// to the files they name, and `manifest` its lines of package.json, each
// given the tarballs of the dependencies that have install scripts.
const NPM_RECIPE = {
  lock: ['install', '--package-lock-only', '--no-audit', '--no-fund'],
  install: ['ci', '--no-audit', '--no-fund', '--script-shell='],
  without: ['ci', '--no-audit', '--no-fund'],
  withoutGives: 'ENOENT',
};
// npm 12 runs no dependency's install script that package.json does not
// allow, and npm 11 warns of it. `npm install-scripts approve` writes an
// absolute key, which no other clone matches; this one, relative to the
// project, travels with it.
const NPM_ALLOW = (scripted) =>
  ({ allowScripts: Object.fromEntries(scripted.map((file) => [`file:deps/${file}`, true])) });
// pnpm 10 and later run no dependency's scripts unless the project allows
// them; a tarball dependency is allowed by its full name, as `pnpm
// approve-builds` writes it.
const packageOf = (file) => file.replace(/-\d+\.\d+\.\d+\.tgz$/, '');
const pnpmAllowed = (file) => `"${packageOf(file)}@file:deps/${file}"`;
const PNPM_WORKSPACE_RECIPE = {
  lock: ['install', '--lockfile-only'],
  install: ['install', '--frozen-lockfile', '--config.script-shell='],
  without: ['install', '--frozen-lockfile'],
  withoutGives: 'plainsh',
  files: (scripted) => ({
    'pnpm-workspace.yaml': `allowBuilds:\n${scripted.map((file) => `  ${pnpmAllowed(file)}: true\n`).join('')}`,
  }),
};
const RECIPES = {
  npm: NPM_RECIPE,
  npm11: { ...NPM_RECIPE, manifest: NPM_ALLOW },
  npm12: { ...NPM_RECIPE, manifest: NPM_ALLOW },
  yarn: {
    lock: ['install', '--no-progress', '--non-interactive'],
    install: ['install', '--frozen-lockfile', '--no-progress', '--non-interactive'],
  },
  pnpm: {
    lock: ['install', '--lockfile-only'],
    // Without the option it fails as npm's does; under Wine 8 that run has
    // also been seen not to end, so the tests leave it out.
    install: ['install', '--frozen-lockfile', '--config.script-shell='],
    files: (scripted) => ({
      'pnpm-workspace.yaml': `onlyBuiltDependencies:\n${scripted.map((file) => `  - ${pnpmAllowed(file)}\n`).join('')}`,
    }),
  },
  pnpm11: PNPM_WORKSPACE_RECIPE,
  // pnpm 12 reads an empty script shell as none given, and runs the
  // dependencies' install scripts through the line's: on Windows through
  // plainsh. There it needs cmd.exe by name, which Linux and macOS do not
  // have; there the line's sh script runs them as sh does.
  pnpm12: {
    ...PNPM_WORKSPACE_RECIPE,
    install: ['install', '--frozen-lockfile', '--config.script-shell=cmd.exe'],
    installElsewhere: ['install', '--frozen-lockfile'],
  },
};

// What lets a registry dependency's install script run, by the name that
// the registry gives it: npm 12's allowScripts, pnpm 10's
// onlyBuiltDependencies, pnpm 11's and 12's allowBuilds. Without it npm 12
// and pnpm 10 install and run no script, ending with 0; pnpm 11 and 12
// fail the install (`blocked`).
const REGISTRY_KEYS = {
  npm12: { manifest: (name) => ({ allowScripts: { [name]: true } }) },
  pnpm: { files: (name) => ({ 'pnpm-workspace.yaml': `onlyBuiltDependencies:\n  - ${name}\n` }) },
  pnpm11: {
    files: (name) => ({ 'pnpm-workspace.yaml': `allowBuilds:\n  ${name}: true\n` }),
    blocked: /ERR_PNPM_IGNORED_BUILDS|Ignored build scripts: with-install-script@1\.0\.0/,
  },
};
REGISTRY_KEYS.pnpm12 = REGISTRY_KEYS.pnpm11;

module.exports = { RECIPE_SHELL, RECIPES, REGISTRY_KEYS, packageOf, recipeFile };
