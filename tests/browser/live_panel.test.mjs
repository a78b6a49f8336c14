// The live panel's page in Debian's chromium: it shows every gauge, exactly the renderer's
// picture; the pilot's clicks turn knobs; a FlightGear packet moves a needle; two pages see
// the same; a page comes back after the server restarts.
//
//   GAUGE_BUILD_DIR=build node --test tests/browser
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { createSocket } from "node:dgram";
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const build = path.resolve(root, process.env.GAUGE_BUILD_DIR || "build");
const chromiumPath = process.env.CHROMIUM || "/usr/bin/chromium";
const feedPort = 30000 + Math.floor(Math.random() * 20000);
const profile = path.join(root, "host/flightgear/profiles/twin_turboprop.txt");
const protocol = path.join(root, "host/flightgear/Protocol/gaugepanel.xml");

// ---- the server ---------------------------------------------------------------------------

let work, server, address;

function startServer(port = 0) {
  return new Promise((resolve, reject) => {
    const child = spawn(path.join(build, "livepanel"), [
      "--gauges", path.join(build, "gauges"), "--panel", path.join(root, "host/panels/twin_turboprop.cfg"),
      "--page", path.join(root, "host/live/page"), "--profile", profile,
      "--feed", `flightgear:${feedPort}`, "--port", String(port)], { cwd: work });
    let output = "";
    child.stdout.on("data", (data) => {
      output += data;
      const found = output.match(/open (http:\/\/\S+)/);
      if (found) resolve({ child, address: found[1] });
    });
    child.stderr.on("data", (data) => process.stderr.write(data));
    child.on("exit", (code) => reject(new Error(`livepanel ended with ${code}: ${output}`)));
  });
}

function stopServer() {
  return new Promise((resolve) => {
    server.child.once("exit", resolve);
    server.child.kill("SIGTERM");
  });
}

// ---- FlightGear's packets: the protocol's chunks, in order, comma separated -----------------

const rows = [...readFileSync(protocol, "utf8").matchAll(/<node>([^<]*)<\/node>/g)].map((match) => match[1]);

function flightGearPacket(values) {
  const standing = {
    "/instrumentation/altimeter/setting-hpa": 1013.25, "/systems/electrical/volts": 28, "/position/altitude-ft": 1000,
    "/sim/time/local-day-seconds": 43200, "/environment/temperature-degc": 15,
  };
  return rows.map((property) => String(values[property] ?? standing[property] ?? 0)).join(",") + "\n";
}

function sendFlightGear(values) {
  return new Promise((resolve, reject) => {
    const socket = createSocket("udp4");
    socket.send(flightGearPacket(values), feedPort, "127.0.0.1", (error) => {
      socket.close();
      if (error) reject(error); else resolve();
    });
  });
}

// ---- pages --------------------------------------------------------------------------------

let browser;

async function openPage() {
  const page = await browser.newPage({ viewport: { width: 1500, height: 850 } });
  page.on("pageerror", (error) => assert.fail(`page error: ${error.message}`));
  await page.goto(address);
  await page.waitForFunction(() => document.getElementById("connection").textContent === "connected");
  await page.waitForFunction(() => Number(document.getElementById("panel").dataset.frame) > 0);
  return page;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Sets the pause box as wanted, asking again while the status twice a second says
// otherwise (a status sent before the server took the click sets the box back).
async function pauseAs(page, paused) {
  for (let attempt = 0; ; attempt++) {
    await page.evaluate((wanted) => {
      const box = document.getElementById("pause");
      if (box.checked !== wanted) box.click();
    }, paused);
    try {
      await page.waitForFunction((wanted) => document.getElementById("clock").textContent.includes("paused") === wanted, paused, { timeout: 3000 });
      return;
    } catch (error) {
      if (attempt === 4) {
        const state = await page.evaluate(() => ["connection", "clock", "error"].map((id) => document.getElementById(id).textContent).join(" | "));
        throw new Error(`the panel is not ${paused ? "paused" : "running"} after five asks: ${state}`);
      }
    }
  }
}

// Pauses the panel and waits until the page's picture stops changing.
async function still(page) {
  await pauseAs(page, true);
  let frame = -1;
  for (;;) {
    await sleep(300);
    const now = await page.evaluate(() => document.getElementById("panel").dataset.frame);
    if (now === frame) return;
    frame = now;
  }
}

// How many of the page's pixels differ from the server's own PNG of the panel.
function differingFromServer(page) {
  return page.evaluate(async () => {
    const canvas = document.getElementById("panel");
    const shown = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    const image = await createImageBitmap(await (await fetch(`frame.png${location.search}`)).blob());
    const scratch = new OffscreenCanvas(image.width, image.height).getContext("2d");
    scratch.drawImage(image, 0, 0);
    const served = scratch.getImageData(0, 0, image.width, image.height).data;
    if (served.length !== shown.length) return -1;
    let differing = 0;
    for (let i = 0; i < served.length; i += 4) {
      if (served[i] !== shown[i] || served[i + 1] !== shown[i + 1] || served[i + 2] !== shown[i + 2]) differing++;
    }
    return differing;
  });
}

// A gauge's place on the page, and where a point of its face is on the screen.
function screenPoint(page, gaugeName, faceX, faceY) {
  return page.evaluate(({ gaugeName, faceX, faceY }) => {
    const canvas = document.getElementById("panel");
    const box = canvas.getBoundingClientRect();
    const gauge = hello.gauges.find((g) => g.name === gaugeName);
    const x = gauge.x + (faceX + 0.5) * gauge.width / gauge.face_width, y = gauge.y + (faceY + 0.5) * gauge.height / gauge.face_height;
    return { x: box.left + x * box.width / canvas.width, y: box.top + y * box.height / canvas.height };
  }, { gaugeName, faceX, faceY });
}

// The pixels of one gauge as the page shows it.
function gaugePixels(page, gaugeName) {
  return page.evaluate((gaugeName) => {
    const gauge = hello.gauges.find((g) => g.name === gaugeName);
    const data = document.getElementById("panel").getContext("2d").getImageData(gauge.x, gauge.y, gauge.width, gauge.height).data;
    return Array.from(data);
  }, gaugeName);
}

function status(page) {
  return page.evaluate(() => status);
}

before(async () => {
  work = mkdtempSync(path.join(tmpdir(), "live-panel-"));
  mkdirSync(path.join(work, "Sound"));
  mkdirSync(path.join(work, "Aircraft"));
  copyFileSync(path.join(build, "Sound/RA_BEEP.WAV"), path.join(work, "Sound/RA_BEEP.WAV"));
  server = await startServer();
  address = server.address;
  browser = await chromium.launch({
    executablePath: chromiumPath,
    args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run"],
  });
});

after(async () => {
  await browser?.close();
  if (server) await stopServer();
  rmSync(work, { recursive: true, force: true });
});

describe("the live panel's page", () => {
  test("shows every gauge of the panel", async () => {
    const page = await openPage();
    const gauges = await page.evaluate(() => hello.gauges.map((g) => g.name));
    assert.equal(gauges.length, 21);
    for (const name of gauges) {
      const pixels = await gaugePixels(page, name);
      let lit = 0;
      for (let i = 0; i < pixels.length; i += 4) lit += Math.max(pixels[i], pixels[i + 1], pixels[i + 2]) > 120 ? 1 : 0;
      assert.ok(lit > pixels.length / 4 / 100, `${name} shows nothing`);
    }
    await page.close();
  });

  test("shows exactly the renderer's picture, on every page", async () => {
    const first = await openPage();
    const second = await openPage();
    await sendFlightGear({ "/instrumentation/airspeed-indicator/indicated-speed-kt": 123, "/orientation/roll-deg": 15 });
    try {
      await still(first);
      await still(second);
      assert.equal(await differingFromServer(first), 0);
      assert.equal(await differingFromServer(second), 0);
    } finally {
      await pauseAs(second, false); // running again for the tests after this one
      await first.close();
      await second.close();
    }
  });

  test("clicks on a knob turn it: the heading bug and the decision-height marker move", async () => {
    const page = await openPage();
    await sendFlightGear({ "/autopilot/settings/heading-bug-deg": 100 });
    await sleep(500);
    for (const [gauge, x, y, variable] of [["Ilvarra!pln6", 48, 254, "VAR_HEADING_BUG"], ["Zorvane!ZEVA_TRX_410", 72, 262, null]]) {
      const before = await gaugePixels(page, gauge);
      const bug = variable && (await status(page)).values[variable];
      const point = await screenPoint(page, gauge, x, y);
      // A click each update or so, as a pilot turns a knob: the heading knob steps from
      // what the last update kept.
      for (let i = 0; i < 10; i++) {
        await page.mouse.click(point.x, point.y);
        await sleep(120);
      }
      await sleep(800);
      const after = await gaugePixels(page, gauge);
      let changed = 0;
      for (let i = 0; i < before.length; i++) changed += before[i] !== after[i] ? 1 : 0;
      assert.ok(changed > 100, `${gauge}: nothing moved`);
      if (variable) assert.equal((await status(page)).values[variable], bug + 10);
    }
    await page.close();
  });

  test("a knob shows its cursor and an area its help text", async () => {
    const page = await openPage();
    let point = await screenPoint(page, "Ilvarra!pln6", 48, 254);
    await page.mouse.move(point.x, point.y);
    assert.equal(await page.evaluate(() => document.getElementById("panel").style.cursor), "e-resize");
    point = await screenPoint(page, "engine!TRQ1_Indicator", 125, 125);
    await page.mouse.move(point.x, point.y);
    assert.equal(await page.evaluate(() => document.getElementById("panel").title), "Torque, per cent");
    await page.close();
  });

  test("a FlightGear packet moves the airspeed needle to the speed sent", async () => {
    const page = await openPage();
    for (const knots of [150, 250]) {
      await sendFlightGear({ "/instrumentation/airspeed-indicator/indicated-speed-kt": knots });
      await sleep(600);
      // The needle's direction from its pivot, where nothing else of the dial is bright: a
      // ring inside the numerals and outside the words and the maximum-speed pointer.
      const read = await page.evaluate(() => {
        const gauge = hello.gauges.find((g) => g.name === "Brevolin!asi");
        const scale = gauge.width / gauge.face_width;
        const context = document.getElementById("panel").getContext("2d");
        let best = 0, brightest = -1;
        for (let degrees = 0; degrees < 360; degrees += 0.5) {
          const a = degrees * Math.PI / 180;
          const x = gauge.x + (161 + 84 * Math.sin(a)) * scale, y = gauge.y + (162 - 84 * Math.cos(a)) * scale;
          const [r, g, b] = context.getImageData(Math.floor(x), Math.floor(y), 1, 1).data;
          if (r + g + b > brightest) { brightest = r + g + b; best = degrees; }
        }
        return best;
      });
      // The dial's mark for the speed: its table point seen from the pivot (161, 162).
      const marks = { 150: [211, 284], 250: [30, 134] };
      const [mx, my] = marks[knots];
      const expected = (Math.atan2(mx - 161, -(my - 162)) * 180 / Math.PI + 360) % 360;
      const off = Math.abs(((read - expected + 540) % 360) - 180);
      assert.ok(off < 3, `at ${knots} kt the needle reads ${read} degrees, the mark is at ${expected}`);
    }
    const packets = (await status(page)).packets;
    assert.ok(packets.taken >= 2);
    await page.close();
  });

  test("a broken packet is counted and shown, and changes nothing", async () => {
    const page = await openPage();
    const before = (await status(page)).packets.refused;
    await new Promise((resolve) => {
      const socket = createSocket("udp4");
      socket.send("150,not-a-number\n", feedPort, "127.0.0.1", () => { socket.close(); resolve(); });
    });
    await page.waitForFunction((count) => status.packets.refused > count, before);
    assert.match(await page.evaluate(() => document.getElementById("packets").textContent), /refused \(last: \d+ values/);
    await page.close();
  });

  test("comes back by itself after the server restarts", async () => {
    const page = await openPage();
    const port = new URL(address).port;
    await stopServer();
    await page.waitForFunction(() => document.getElementById("connection").textContent.startsWith("lost"));
    server = await startServer(port);
    await page.waitForFunction(() => document.getElementById("connection").textContent === "connected", null, { timeout: 15000 });
    const frame = await page.evaluate(() => Number(document.getElementById("panel").dataset.frame));
    await page.waitForFunction((seen) => Number(document.getElementById("panel").dataset.frame) !== seen, frame);
    await page.close();
  });
});
