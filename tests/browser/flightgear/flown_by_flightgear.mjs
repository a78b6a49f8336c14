// The live panel flown by FlightGear itself (Debian's fgfs, headless under Xvfb, its
// Cessna 172 over San Francisco bay), both ways:
//   - FlightGear starts with the options livepanel prints, flies a little while writing a
//     recording, then holds still (its freeze) through a table of states set over its
//     property interface; for each, the page's picture is read instrument by instrument
//     (read_panel_picture, the read-back suite's readers) and compared with FlightGear's
//     own values of the same moment;
//   - a click on the page's heading knob moves FlightGear's heading bug, and FlightGear's
//     next packet shows it on the panel;
//   - the recorded flight renders through the main job.
// Every wait is bounded. Run by tools/test_flightgear.sh:
//
//   GAUGE_BUILD_DIR=build FLIGHTGEAR_OUT=out/flightgear node --test tests/browser/flightgear/flown_by_flightgear.mjs
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { createSocket } from "node:dgram";
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createConnection, createServer } from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../..");
const build = path.resolve(root, process.env.GAUGE_BUILD_DIR || "build");
const out = path.resolve(root, process.env.FLIGHTGEAR_OUT || "out/flightgear");
const fgfs = process.env.FGFS || "/usr/games/fgfs";
const chromiumPath = process.env.CHROMIUM || "/usr/bin/chromium";
const profile = path.join(root, "host/flightgear/profiles/c172p.txt");
const panelFile = path.join(root, "host/panels/twin_turboprop.cfg");

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const seconds = (start) => ((Date.now() - start) / 1000).toFixed(1);

// Waits until `check` gives something, asking every `every` ms; fails after `limit` ms
// saying what it waited for.
async function until(what, limit, check, every = 250) {
  const end = Date.now() + limit;
  for (;;) {
    const found = await check();
    if (found) return found;
    if (Date.now() > end) throw new Error(`waited ${limit / 1000} s for ${typeof what === "function" ? what() : what}`);
    await sleep(every);
  }
}

// Three ports nobody uses: FlightGear's feed and knobs (UDP) and its property interface
// (TCP), one after the other.
async function freePorts() {
  const udpFree = (p) => new Promise((resolve) => {
    const socket = createSocket("udp4");
    socket.once("error", () => resolve(false));
    socket.bind(p, "127.0.0.1", () => socket.close(() => resolve(true)));
  });
  const tcpFree = (p) => new Promise((resolve) => {
    const server = createServer();
    server.once("error", () => resolve(false));
    server.listen(p, "127.0.0.1", () => server.close(() => resolve(true)));
  });
  for (;;) {
    const port = 20000 + Math.floor(Math.random() * 40000);
    if ((await udpFree(port)) && (await udpFree(port + 1)) && (await tcpFree(port + 2))) return port;
  }
}

// ---- FlightGear's property interface (its telnet server in data mode) ------------------------

class Properties {
  constructor(socket) {
    this.socket = socket;
    this.buffer = "";
    this.waiting = [];
    socket.setEncoding("utf8");
    socket.on("data", (text) => {
      this.buffer += text;
      let end;
      while ((end = this.buffer.indexOf("\n")) >= 0) {
        const line = this.buffer.slice(0, end).replace(/\r$/, "");
        this.buffer = this.buffer.slice(end + 1);
        this.waiting.shift()?.(line);
      }
    });
  }

  static connect(port) {
    return new Promise((resolve) => {
      const socket = createConnection({ port, host: "127.0.0.1" });
      socket.once("connect", () => {
        socket.write("data\r\n");
        resolve(new Properties(socket));
      });
      socket.once("error", () => resolve(null));
    });
  }

  get(property) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`FlightGear did not answer get ${property}`)), 10000);
      this.waiting.push((line) => { clearTimeout(timer); resolve(line); });
      this.socket.write(`get ${property}\r\n`);
    });
  }

  async number(property) {
    const text = await this.get(property);
    const value = Number(text);
    if (text === "" || !Number.isFinite(value)) throw new Error(`FlightGear's ${property} is "${text}", no number`);
    return value;
  }

  set(property, value) { this.socket.write(`set ${property} ${value}\r\n`); }
  close() { this.socket.destroy(); }
}

// ---- the programs --------------------------------------------------------------------------

let work, livePanel, flightGear, properties, browser, page, feedPort, telnetPort;
let flightGearLog = "";
const timing = {};

function startLivePanel() {
  return new Promise((resolve, reject) => {
    const child = spawn(path.join(build, "livepanel"), [
      "--gauges", path.join(build, "gauges"), "--panel", panelFile, "--page", path.join(root, "host/live/page"),
      "--profile", profile, "--feed", `flightgear:${feedPort}`, "--port", "0"], { cwd: work });
    let output = "";
    child.stdout.on("data", (data) => {
      output += data;
      const options = output.match(/start FlightGear with (.*)\n/);
      const address = output.match(/open (http:\/\/\S+)/);
      if (options && address) resolve({ child, options: options[1].split(" "), address: address[1], output });
    });
    child.stderr.on("data", (data) => process.stderr.write(data));
    child.on("exit", (code) => reject(new Error(`livepanel ended with ${code}: ${output}`)));
  });
}

function startFlightGear(options) {
  const home = path.join(work, "flightgear-home");
  mkdirSync(home, { recursive: true });
  const args = ["--", "xvfb-run", "-a", "-s", "-screen 0 800x600x24", fgfs,
    "--aircraft=c172p", "--airport=KSFO", "--runway=28R", "--offset-distance=7", "--altitude=2200", "--vc=95", "--in-air",
    "--state=auto", "--nav1=284:111.70", "--timeofday=noon", "--disable-sound", "--disable-ai-traffic",
    "--disable-real-weather-fetch", "--disable-terrasync", "--disable-splash-screen", "--geometry=800x600", "--fog-fastest",
    "--disable-clouds", "--disable-clouds3d",
    // Nothing of the world is drawn: the panel needs FlightGear's properties, not its pictures.
    "--prop:/sim/rendering/draw-mask/terrain=false", "--prop:/sim/rendering/draw-mask/models=false",
    "--prop:/sim/rendering/draw-mask/aircraft=false", "--prop:/sim/rendering/draw-mask/clouds=false",
    ...options, `--generic=file,out,10,${path.join(out, "recording.csv")},gaugepanel`, `--telnet=${telnetPort}`];
  // Its own process group, so that Xvfb and the session bus end with it.
  const child = spawn("dbus-run-session", args, { env: { ...process.env, HOME: home }, detached: true, stdio: ["ignore", "pipe", "pipe"] });
  const keep = (data) => { flightGearLog = (flightGearLog + data).slice(-20000); };
  child.stdout.on("data", keep);
  child.stderr.on("data", keep);
  child.exited = new Promise((resolve) => child.once("exit", resolve));
  // For tools/test_flightgear.sh, should this test be stopped before it stops FlightGear.
  writeFileSync(path.join(out, "flightgear.pid"), `${child.pid}\n`);
  return child;
}

async function stopFlightGear() {
  if (!flightGear) return;
  if (flightGear.exitCode === null) {
    properties?.socket.write("run exit\r\n");
    const ended = await Promise.race([flightGear.exited.then(() => true), sleep(20000).then(() => false)]);
    if (!ended) {
      process.kill(-flightGear.pid, "SIGKILL");
      await flightGear.exited;
    }
  }
  rmSync(path.join(out, "flightgear.pid"), { force: true });
}

// ---- the page -----------------------------------------------------------------------------

// The page's picture counter, the host's variables (less its own tick counter, which runs
// on) and FlightGear's packets as the page counts them.
function pageState() {
  return page.evaluate(() => {
    const { VAR_TICK_COUNT, ...values } = status.values;
    return { frame: document.getElementById("panel").dataset.frame, values, packets: status.packets };
  });
}

// Waits until FlightGear's packets since `taken` have reached the page and its picture has
// stopped changing.
async function settled(taken) {
  await until("FlightGear's packets on the page", 15000, async () => (await pageState()).packets.taken > taken + 10);
  let last = "";
  await until("a still picture", 15000, async () => {
    const now = await pageState();
    const seen = JSON.stringify([now.frame, now.values]);
    const still = seen === last;
    last = seen;
    return still;
  }, 700);
}

async function savePicture(file) {
  const url = await page.evaluate(() => document.getElementById("panel").toDataURL("image/png"));
  writeFileSync(file, Buffer.from(url.split(",")[1], "base64"));
}

before(async () => {
  rmSync(out, { recursive: true, force: true });
  mkdirSync(out, { recursive: true });
  work = mkdtempSync(path.join(tmpdir(), "flightgear-"));
  mkdirSync(path.join(work, "Sound"));
  mkdirSync(path.join(work, "Aircraft"));
  copyFileSync(path.join(build, "Sound/RA_BEEP.WAV"), path.join(work, "Sound/RA_BEEP.WAV"));
  feedPort = await freePorts();
  telnetPort = feedPort + 2;
  livePanel = await startLivePanel();

  const start = Date.now();
  flightGear = startFlightGear(livePanel.options);
  properties = await until("FlightGear's property interface", 240000, async () => {
    if (flightGear.exitCode !== null) throw new Error(`FlightGear ended with ${flightGear.exitCode}:\n${flightGearLog.slice(-3000)}`);
    return Properties.connect(telnetPort);
  }, 1000);
  await until("FlightGear flying", 240000, async () => {
    if (flightGear.exitCode !== null) throw new Error(`FlightGear ended with ${flightGear.exitCode}:\n${flightGearLog.slice(-3000)}`);
    // While it loads FlightGear may leave a question unanswered for a while; its answer
    // comes later, in turn.
    try {
      return (await properties.get("/sim/fdm-initialized")) === "true" && (await properties.number("/sim/time/elapsed-sec")) > 1;
    } catch {
      return false;
    }
  }, 1000);
  timing.flying = seconds(start);

  browser = await chromium.launch({
    executablePath: chromiumPath,
    args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run"],
  });
  page = await browser.newPage({ viewport: { width: 1500, height: 850 } });
  page.on("pageerror", (error) => assert.fail(`page error: ${error.message}`));
  await page.goto(livePanel.address);
  await page.waitForFunction(() => document.getElementById("connection").textContent === "connected", null, { timeout: 15000 });
});

after(async () => {
  await browser?.close();
  await stopFlightGear();
  properties?.close();
  if (livePanel) {
    livePanel.child.kill("SIGTERM");
    await Promise.race([new Promise((resolve) => livePanel.child.once("exit", resolve)), sleep(5000)]);
  }
  if (work) rmSync(work, { recursive: true, force: true });
  writeFileSync(path.join(out, "timing.json"), JSON.stringify(timing, null, 1));
  if (flightGearLog) writeFileSync(path.join(out, "flightgear.log"), flightGearLog);
});

// ---- the states FlightGear is held in ------------------------------------------------------

// Bank and pitch both ways, headings either side of the card, the course with TO and FROM,
// the localizer and glideslope both ways, the panel lights on and off. FlightGear's senses:
// roll right wing down, pitch nose up, needles right and up positive.
const STATES = [
  { name: "right_climb_to_day", roll: 20, pitch: 5, heading: 93, bug: 120, course: 111, to: true, localizer: 0.5, glideslope: 0.4, lights: 0 },
  { name: "left_descent_from_night", roll: -25, pitch: -6, heading: 274, bug: 250, course: 284, to: false, localizer: -0.6, glideslope: -0.5, lights: 1 },
  { name: "steep_right_dive_to_night", roll: 35, pitch: -9, heading: 180, bug: 200, course: 170, to: true, localizer: 0.9, glideslope: -0.9, lights: 1 },
  { name: "left_climb_from_day", roll: -10, pitch: 8, heading: 45, bug: 20, course: 350, to: false, localizer: -0.25, glideslope: 0.8, lights: 0 },
];

const NAV = "/instrumentation/nav[0]";

async function holdFlightGear(state) {
  properties.set("/orientation/roll-deg", state.roll);
  properties.set("/orientation/pitch-deg", state.pitch);
  // A frozen heading indicator keeps its heading: its offset turns what it shows.
  const shown = await properties.number("/instrumentation/heading-indicator/indicated-heading-deg");
  const offset = await properties.number("/instrumentation/heading-indicator/offset-deg");
  properties.set("/instrumentation/heading-indicator/offset-deg", state.heading - (shown - offset));
  properties.set("/autopilot/settings/heading-bug-deg", state.bug);
  properties.set(`${NAV}/radials/selected-deg`, state.course);
  properties.set(`${NAV}/to-flag`, state.to);
  properties.set(`${NAV}/from-flag`, !state.to);
  properties.set(`${NAV}/heading-needle-deflection-norm`, state.localizer);
  properties.set(`${NAV}/gs-needle-deflection-norm`, state.glideslope);
  properties.set("/controls/lighting/instruments-norm", state.lights);
}

// FlightGear's own values, as its instruments have them now.
async function flightGearValues() {
  const names = {
    roll: "/orientation/roll-deg", pitch: "/orientation/pitch-deg", heading: "/instrumentation/heading-indicator/indicated-heading-deg",
    bug: "/autopilot/settings/heading-bug-deg", course: `${NAV}/radials/selected-deg`, localizer: `${NAV}/heading-needle-deflection-norm`,
    glideslope: `${NAV}/gs-needle-deflection-norm`, airspeed: "/instrumentation/airspeed-indicator/indicated-speed-kt",
    altitude: "/instrumentation/altimeter/indicated-altitude-ft", climb: "/velocities/vertical-speed-fps",
    time: "/sim/time/local-day-seconds", lights: "/controls/lighting/instruments-norm", rpm: "/engines/engine[0]/rpm",
  };
  const values = {};
  for (const [key, property] of Object.entries(names)) values[key] = await properties.number(property);
  values.to = (await properties.get(`${NAV}/to-flag`)) === "true";
  values.from = (await properties.get(`${NAV}/from-flag`)) === "true";
  return values;
}

// The RPM dial's per cent for the gauge's own revolutions (modules/engine/rotation_speed.cpp)
// and the Cessna profile's 1613 of them at the engine's 2700 rpm.
function rpmDialPercent(engineRpm) {
  const gauge = engineRpm * 0.597352;
  return gauge <= 1000 ? gauge * 0.07000007 : Math.min(105, (gauge - 1000) * 0.04895122010916122 + 70);
}

const roundTurn = (a, b) => Math.abs(((a - b) % 360 + 540) % 360 - 180);

// What the page must read for FlightGear's values, and how near.
function comparisons(fg, read) {
  const clock = fg.time % 86400;
  return [
    ["bank (right)", fg.roll, read.bank, 2],
    ["pitch (up)", fg.pitch, read.pitch, 1.5],
    ["director localizer", fg.localizer, read.director_localizer, 0.06],
    ["director glideslope", fg.glideslope, read.director_glideslope, 0.06],
    ["situation localizer", fg.localizer, read.situation_localizer, 0.06],
    ["situation glideslope", fg.glideslope, read.situation_glideslope, 0.06],
    ["heading", fg.heading, read.heading, 1.5, roundTurn],
    ["heading bug", fg.bug, read.heading_bug, 2.5, roundTurn],
    ["course", fg.course, read.course, 2.5, roundTurn],
    ["TO/FROM", fg.to ? 1 : fg.from ? 2 : 0, read.to_from, 0],
    ["airspeed kt", fg.airspeed, read.airspeed, 2],
    ["altitude ft", fg.altitude, read.altitude, 30],
    ["vertical speed fpm", fg.climb * 60, read.vertical_speed, 100],
    ["clock hour", Math.floor(clock / 3600) % 12, read.hour, 0.5],
    ["clock minute", Math.floor(clock % 3600 / 60), read.minute, 0.5],
    ["clock second", Math.floor(clock % 60), read.second, 1],
    ["panel lights", fg.lights > 0.05 ? 1 : 0, read.lights, 0],
    ["engine 1 rpm %", rpmDialPercent(fg.rpm), read.engine1_rpm, 2],
  ];
}

describe("the live panel flown by FlightGear", () => {
  let recordedFrom, recordedTo;

  test("FlightGear started with the options the live panel printed feeds the page", async () => {
    assert.ok(livePanel.options.includes(`--generic=socket,out,18,127.0.0.1,${feedPort},udp,gaugepanel`), livePanel.output);
    assert.ok(livePanel.options.includes(`--generic=socket,in,18,127.0.0.1,${feedPort + 1},udp,gaugepanel-knobs`), livePanel.output);
    await until("FlightGear's packets on the page", 30000, async () => (await pageState()).packets.taken > 20);
    const { packets } = await pageState();
    assert.equal(packets.refused, 0, packets.last_refusal);
    // A short flight for the recording, then FlightGear holds still.
    recordedFrom = await properties.number("/sim/time/elapsed-sec");
    await sleep(15000);
    recordedTo = await properties.number("/sim/time/elapsed-sec");
    properties.set("/sim/freeze/master", 1);
    properties.set("/sim/freeze/clock", 1);
  });

  test("the page's pictures read FlightGear's values, state by state", async () => {
    const states = [];
    const fgValues = {};
    for (const state of STATES) {
      const { packets } = await pageState();
      await holdFlightGear(state);
      await settled(packets.taken);
      const picture = `${state.name}.png`;
      await savePicture(path.join(out, picture));
      if (state === STATES[0]) await page.screenshot({ path: path.join(out, "flown_by_flightgear.png") });
      const shown = await page.evaluate(() => ({ values: status.values, unpowered: hello.gauges.filter((g) => g.unpowered).map((g) => g.name) }));
      fgValues[state.name] = await flightGearValues();
      states.push({ name: state.name, picture, values: shown.values, unpowered: shown.unpowered });
    }
    writeFileSync(path.join(out, "states.json"), JSON.stringify(states, null, 1));
    const reader = spawnSync(path.join(build, "read_panel_picture"), ["--gauges", path.join(build, "gauges"), "--panel", panelFile,
      path.join(out, "states.json")], { cwd: work, encoding: "utf8", timeout: 180000 });
    assert.equal(reader.status, 0, reader.stderr);
    const readings = JSON.parse(reader.stdout);

    const table = [];
    const wrong = [];
    for (const read of readings) {
      for (const [quantity, fg, seen, margin, distance = (a, b) => Math.abs(a - b)] of comparisons(fgValues[read.name], read)) {
        const ok = seen !== null && distance(fg, seen) <= margin;
        table.push(`${read.name.padEnd(26)} ${quantity.padEnd(21)} ${String(+fg.toFixed(3)).padStart(9)} ${String(seen === null ? "none" : +seen.toFixed(3)).padStart(9)} ${ok ? "" : "WRONG"}`);
        if (!ok) wrong.push(`${read.name}: ${quantity} FlightGear ${fg}, read ${seen}`);
      }
    }
    const report = `${"state".padEnd(26)} ${"quantity".padEnd(21)} ${"FlightGear".padStart(9)} ${"read".padStart(9)}\n${table.join("\n")}\n`;
    writeFileSync(path.join(out, "readings.txt"), report);
    console.log(report);
    assert.deepEqual(wrong, []);
  });

  test("a click on the page's heading knob turns FlightGear's heading bug", async () => {
    const before = await properties.number("/autopilot/settings/heading-bug-deg");
    const point = await page.evaluate(() => {
      const canvas = document.getElementById("panel");
      const box = canvas.getBoundingClientRect();
      const gauge = hello.gauges.find((g) => g.name === "Ilvarra!pln6");
      // The heading knob's right half turns the bug one degree clockwise a click.
      const x = gauge.x + 48.5 * gauge.width / gauge.face_width, y = gauge.y + 254.5 * gauge.height / gauge.face_height;
      return { x: box.left + x * box.width / canvas.width, y: box.top + y * box.height / canvas.height };
    });
    // A click at a time, as a pilot turns a knob watching the bug: the knob steps from
    // what the gauge last showed, so each click waits for FlightGear's value to come back
    // to the panel.
    let seen, shown;
    for (let i = 1; i <= 5; i++) {
      await page.mouse.click(point.x, point.y);
      const step = (before + i) % 360;
      await until(() => `FlightGear's heading bug at ${step} (it is at ${seen}, the panel's at ${shown})`, 10000, async () => {
        seen = await properties.number("/autopilot/settings/heading-bug-deg");
        shown = (await pageState()).values.VAR_HEADING_BUG;
        return roundTurn(seen, step) < 0.01 && roundTurn(shown, step) < 0.01;
      }, 100);
      await sleep(300);
    }
    // FlightGear stays the authority: what the panel shows is what its packets bring.
    await sleep(1000);
    assert.ok(roundTurn((await pageState()).values.VAR_HEADING_BUG, (before + 5) % 360) < 0.01);
  });

  test("the recorded flight renders through the main job", async () => {
    await stopFlightGear();
    // The flight between FlightGear's start and its freeze.
    const lines = readFileSync(path.join(out, "recording.csv"), "utf8").split("\n").filter((line) => {
      const time = Number(line.split(",")[0]);
      return line && time >= recordedFrom && time <= recordedTo;
    });
    assert.ok(lines.length > 50, `only ${lines.length} samples recorded`);
    writeFileSync(path.join(out, "flight.csv"), lines.join("\n") + "\n");
    const job = spawnSync(path.join(build, "paneljob"), ["--gauges", path.join(build, "gauges"), "--panel", panelFile,
      "--scenario", path.join(out, "flight.csv"), "--flightgear", profile, "--out", path.join(out, "job")],
      { cwd: work, encoding: "utf8", timeout: 120000 });
    assert.equal(job.status, 0, job.stderr);
    for (const file of ["index.html", "flight.webm", "trace.csv"]) assert.ok(existsSync(path.join(out, "job", file)), file);
    const summary = readFileSync(path.join(out, "job", "index.html"), "utf8");
    assert.match(summary, /FlightGear recording/);
    assert.match(summary, /c172p\.txt/);
  });
});
