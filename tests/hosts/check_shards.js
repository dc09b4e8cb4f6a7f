#!/usr/bin/env node
// The shards of a bundle part's host cases (host_test.js --shards), as a
// long proof runs them side by side: together they are the part's cases,
// each once, and a project's install case is a shard of its own.
'use strict';
const { execFileSync } = require('child_process');
const path = require('path');

const hostTest = path.join(__dirname, 'host_test.js');
const list = (group) => execFileSync(process.execPath, [hostTest, '--list', group], { encoding: 'utf8' })
  .trim().split('\n');
const shards = (count, names) => execFileSync(process.execPath, [hostTest, '--shards', String(count), names.join(',')],
  { encoding: 'utf8' }).split('\n').slice(0, count).map((line) => (line ? line.split(',') : []));

let failed = 0;
function expect(ok, what) {
  if (!ok) {
    console.log(`FAILED: ${what}`);
    failed = 1;
  }
}
const parts = {
  manager: list('manager').map((bare) => `npm.${bare}`),
  project: list('project').map((bare) => `pnpm.${bare}`),
  node: list('node'),
};
for (const [part, names] of Object.entries(parts)) {
  for (const count of [2, 3, 8]) {
    const got = shards(count, names);
    const all = got.flat();
    const what = `${part} in ${count} shards (${JSON.stringify(got)})`;
    expect(all.length === names.length && names.every((name) => all.includes(name)),
      `${what}: each case once`);
    if (part === 'project') {
      expect(got[0].length === 1 && got[0][0] === names[0], `${what}: the install case alone first`);
    }
  }
}
if (!failed) {
  console.log('the shards: each case once, the install alone');
}
process.exitCode = failed;
