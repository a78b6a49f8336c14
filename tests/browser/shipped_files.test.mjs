// Every HTML file the project ships, read by the standard's parser with its faults
// reported: none may have one. (Every XML file is read by FlightGear's own parser in
// tests/job/flightgear_test.cpp; the summary page a job writes is read in
// flight_summary.test.mjs.)
import { test } from "node:test";
import assert from "node:assert/strict";
import { readdirSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { htmlParseErrors } from "./html_parse_errors.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");

function htmlFiles(folder) {
  const found = [];
  for (const entry of readdirSync(folder, { withFileTypes: true })) {
    if (entry.name.startsWith(".") || entry.name.startsWith("build") || ["node_modules", "out"].includes(entry.name)) continue;
    const at = path.join(folder, entry.name);
    if (entry.isDirectory()) found.push(...htmlFiles(at));
    else if (/\.html?$/.test(entry.name)) found.push(at);
  }
  return found;
}

test("every HTML file we ship parses without a fault", () => {
  const files = htmlFiles(root);
  assert.ok(files.length >= 2, `only ${files.length} HTML files found`);
  for (const file of files) assert.deepEqual(htmlParseErrors(file), [], path.relative(root, file));
});
