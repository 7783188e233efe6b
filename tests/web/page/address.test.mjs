// The page plays only scripts from its own site.
import { test } from "node:test";
import assert from "node:assert/strict";
import { ownScript } from "../../../web/js/address.mjs";

test("a script is taken only from a path on the page's own site", () => {
  const page = "http://127.0.0.1:8080/game/index.html?script=x";
  const cases = [
    ["/__test/playthrough.script", "http://127.0.0.1:8080/__test/playthrough.script"],
    ["wash.script", "http://127.0.0.1:8080/game/wash.script"],
    ["../up.script?v=2", "http://127.0.0.1:8080/up.script?v=2"],
    ["data:text/plain,tap%20%23moreGameAction", null],
    ["https://example.org/evil.script", null],
    ["//example.org/evil.script", null],
    ["http://127.0.0.1:9999/other-port.script", null],
    ["javascript:alert(1)", null],
    ["blob:http://127.0.0.1:8080/3f1c", null],
    ["http://[bad", null],
  ];
  for (const [value, want] of cases) assert.equal(ownScript(value, page), want, value);
});
