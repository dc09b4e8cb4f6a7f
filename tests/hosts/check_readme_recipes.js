'use strict';
// The README's quick start names each manager's script shell and install
// option as the host tests' recipe does (recipes.js), which both the
// Windows and the Linux tests follow: check_readme_recipes.js README.
const fs = require('node:fs');
const { RECIPE_SHELL, RECIPES } = require('./recipes.js');

const readme = fs.readFileSync(process.argv[2], 'utf8');
const wanted = [
  `script-shell=${RECIPE_SHELL.npm}`,
  `script-shell "${RECIPE_SHELL.yarn}"`,
  `script-shell=${RECIPE_SHELL.pnpm}`,
  `scriptShell: '${RECIPE_SHELL.pnpm}'`,
];
// The installs from the lock file with their option, the tests' own words
// for quiet output aside; pnpm 12's differing option on Windows.
for (const [tool, name] of [['npm', 'npm'], ['pnpm', 'pnpm'], ['pnpm', 'pnpm11']]) {
  wanted.push(`${tool} ${RECIPES[name].install.filter((word) => !word.startsWith('--no-')).join(' ')}`);
}
wanted.push(RECIPES.pnpm12.install.find((word) => word.includes('script-shell=')));
let failures = 0;
for (const text of wanted) {
  if (!readme.includes(text)) {
    console.log(`FAILED: the README does not say ${text}`);
    failures += 1;
  }
}
console.log(`${wanted.length - failures} of ${wanted.length} recipe texts in the README`);
process.exit(failures ? 1 : 0);
