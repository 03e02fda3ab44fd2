// The .vsix that the build packed: what VS Code loads from it is inside and
// current, and nothing that only the build needs came along.
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync } from "node:fs";
import { builtinModules } from "node:module";
import { tmpdir } from "node:os";
import { join, posix } from "node:path";
import { before, test } from "node:test";
import { buildDir, readZip, vsixPath, writtenLanguageFiles } from "./support.mjs";

let files;
let manifest;

before(() => {
  files = readZip(vsixPath());
  manifest = JSON.parse(files.get("extension/package.json").toString("utf8"));
});

// A path of the manifest, relative to the extension, as a name in the archive.
function entry(path) {
  return posix.join("extension", path);
}

test("every file the manifest names is in the package", () => {
  const named = [
    manifest.main.endsWith(".js") ? manifest.main : `${manifest.main}.js`,
    manifest.icon,
    ...manifest.contributes.languages.map((language) => language.configuration),
    ...manifest.contributes.grammars.map((grammar) => grammar.path),
  ];
  for (const path of named) assert.ok(files.has(entry(path)), `${path} is missing from the .vsix`);
});

test("the package holds the bundled client and no sources, tests or node_modules", () => {
  const names = [...files.keys()];
  assert.deepEqual(
    names.filter((name) => /(^|\/)(node_modules|src|tests)\//.test(name) || name.endsWith(".ts")),
    [],
  );
  // Bundled: the client needs nothing at run time but VS Code and Node.
  const bundle = files.get(entry(manifest.main)).toString("utf8");
  const required = new Set([...bundle.matchAll(/require\("([^"]+)"\)/g)].map((match) => match[1]));
  assert.ok(required.has("vscode"), "the bundle does not load the vscode module");
  const foreign = [...required].filter(
    (name) => name !== "vscode" && !builtinModules.includes(name.replace(/^node:/, "")),
  );
  assert.deepEqual(foreign, [], "modules the bundle loads that are neither VS Code's nor Node's");
});

test("the packed grammar and language configuration are what the build writes now", () => {
  const written = writtenLanguageFiles(mkdtempSync(join(tmpdir(), "tavrin-package-")));
  const grammar = manifest.contributes.grammars.find((g) => g.language === "tavrin");
  const language = manifest.contributes.languages.find((l) => l.id === "tavrin");
  assert.equal(files.get(entry(grammar.path)).toString("utf8"), written.grammar);
  assert.equal(files.get(entry(language.configuration)).toString("utf8"), written.configuration);
  assert.equal(grammar.scopeName, JSON.parse(written.grammar).scopeName);
});

test("the language is opt-in: the manifest claims no file of its own", () => {
  const language = manifest.contributes.languages.find((l) => l.id === "tavrin");
  assert.equal(language.extensions, undefined);
  assert.equal(language.filenames, undefined);
  assert.equal(language.filenamePatterns, undefined);
  assert.equal(language.firstLine, undefined);
});

test("the extension's version is the project's", () => {
  const cache = readFileSync(join(buildDir(), "CMakeCache.txt"), "utf8");
  const version = /^CMAKE_PROJECT_VERSION:STATIC=(.*)$/m.exec(cache)?.[1];
  assert.ok(version, "no project version in the build's CMake cache");
  assert.equal(manifest.version, version);
});
