// HTML read as the standard's parser reads it, reporting every fault it is told to report:
// what a strict reader of our pages would refuse.
import { readFileSync } from "node:fs";
import { parse } from "parse5";

// The faults in a file, as "line:column code", none when it is clean.
export function htmlParseErrors(file) {
  const faults = [];
  parse(readFileSync(file, "utf8"), { onParseError: (fault) => faults.push(`${fault.startLine}:${fault.startCol} ${fault.code}`) });
  return faults;
}
