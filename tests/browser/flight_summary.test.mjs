// The main job's summary page in Debian's chromium, opened from the output folder as a user
// would (no server): the video plays with its sound track, every plot draws its lines and
// the failure and alert bands, and a click on a plot shows that moment in the video.
//
//   GAUGE_BUILD_DIR=build node --test tests/browser
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { chromium } from "playwright-core";
import { htmlParseErrors } from "./html_parse_errors.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const build = path.resolve(root, process.env.GAUGE_BUILD_DIR || "build");
const chromiumPath = process.env.CHROMIUM || "/usr/bin/chromium";

// Fourteen seconds of approach, the engines a little apart: the pilot sets the decision
// height to 200 ft, the gyro fails for three seconds, and the aircraft descends through the
// decision height.
const APPROACH = `duration 14
frame_rate 2
0 set VAR_INSTRUMENT_POWER 1
0 set VAR_GROUND_ELEVATION 25600
0 set VAR_ALTITUDE 500
0 set VAR_AIRSPEED 140
0 set VAR_GYRO_HEADING 270
0 set VAR_COMPASS_HEADING 272
0 set VAR_HEADING_BUG 265
0 set VAR_ENG1_TORQUE 0.6
0 set VAR_ENG2_TORQUE 0.55
0 set VAR_ENG1_ITT 1300
0 set VAR_ENG2_ITT 1250
0 set VAR_ENG1_RPM 1700
0 set VAR_ENG2_RPM 1650
0 set VAR_ENG1_FUEL_FLOW 400
0 set VAR_ENG2_FUEL_FLOW 380
1 click Zorvane!ZEVA_TRX_410 72 262 40
2 set VAR_ALTITUDE 500
10 ramp VAR_ALTITUDE 130
10 ramp VAR_AIRSPEED 110
4 fail 8 on
7 fail 8 off
`;

let work, browser, page;
const pageErrors = [];

before(async () => {
  work = mkdtempSync(path.join(tmpdir(), "summary-page-"));
  mkdirSync(path.join(work, "Sound"));
  mkdirSync(path.join(work, "Aircraft"));
  copyFileSync(path.join(build, "Sound/RA_BEEP.WAV"), path.join(work, "Sound/RA_BEEP.WAV"));
  writeFileSync(path.join(work, "approach.txt"), APPROACH);
  const job = spawnSync(path.join(build, "paneljob"), [
    "--gauges", path.join(build, "gauges"), "--panel", path.join(root, "host/panels/twin_turboprop.cfg"),
    "--scenario", "approach.txt", "--out", "out"], { cwd: work, encoding: "utf8" });
  assert.equal(job.status, 0, job.stderr);
  assert.match(job.stdout, /alert sound recorded/);

  browser = await chromium.launch({
    executablePath: chromiumPath,
    args: ["--no-sandbox", "--disable-gpu", "--autoplay-policy=no-user-gesture-required", "--no-first-run"],
  });
  page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  page.on("pageerror", (error) => pageErrors.push(error.message));
  await page.goto(pathToFileURL(path.join(work, "out/index.html")).href);
  await page.waitForSelector("figure.plot canvas");
});

after(async () => {
  await browser?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

// How many pixels of a plot's canvas are near a colour (the canvas is transparent where
// nothing is drawn, and the bands are translucent: only the colour counts, not its cover).
function pixelsNear(title, [red, green, blue], tolerance = 40) {
  return page.evaluate(({ title, red, green, blue, tolerance }) => {
    const canvas = document.querySelector(`figure.plot[data-title="${title}"] canvas`);
    const { data } = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
    let count = 0;
    for (let i = 0; i < data.length; i += 4) {
      if (Math.abs(data[i] - red) <= tolerance && Math.abs(data[i + 1] - green) <= tolerance && Math.abs(data[i + 2] - blue) <= tolerance) {
        count++;
      }
    }
    return count;
  }, { title, red, green, blue, tolerance });
}

describe("the summary page", () => {
  test("opens from the folder without errors and tells the flight's facts", async () => {
    assert.deepEqual(pageErrors, []);
    assert.equal(await page.textContent("h1"), "approach.txt");
    assert.match(await page.textContent(".facts"), /0:14 of flight, 29 frames, 0 faults, the alert sounded once/);
    assert.match(await page.textContent(".faults"), /None/);
    assert.match(await page.textContent(".settings"), /1280 x 720 WebM, VP9/);
    assert.match(await page.textContent(".key"), /attitude gyro failed 0:04-0:07/);
  });

  test("is HTML the standard's parser reads without a fault", () => {
    assert.deepEqual(htmlParseErrors(path.join(work, "out/index.html")), []);
  });

  test("every plot draws its lines, and the failure and alert bands", async () => {
    const titles = await page.$$eval("figure.plot", (figures) => figures.map((figure) => figure.dataset.title));
    assert.deepEqual(titles, ["Airspeed", "Altitude", "Radio altimeter", "Heading", "Torque", "Turbine temperature",
      "Rotation speed", "Fuel flow"]);
    for (const title of titles) {
      assert.ok(await pixelsNear(title, [0x4f, 0xc3, 0xf7]) > 50, `${title} draws its first line`);
    }
    // The decision height's line, and the alert's amber band where the tone sounded.
    assert.ok(await pixelsNear("Radio altimeter", [0xff, 0xb7, 0x4d]) > 50, "the decision height is drawn");
    assert.ok(await pixelsNear("Radio altimeter", [0xff, 0xc1, 0x07], 20) > 200, "the alert band is drawn");
    // The gyro's failure band lies across every plot.
    for (const title of titles) assert.ok(await pixelsNear(title, [0xef, 0x53, 0x50], 20) > 200, `${title} shows the failure band`);
  });

  test("the video opens on the panel with its instruments powered", async () => {
    const poster = await page.evaluate(async () => {
      const video = document.querySelector("video");
      const picture = new Image();
      picture.src = video.poster;
      await picture.decode();
      return { name: video.poster.split("/").pop(), width: picture.naturalWidth, height: picture.naturalHeight };
    });
    assert.deepEqual(poster, { name: "poster.png", width: 1920, height: 1080 });
  });

  test("the video plays a picture every gauge update, with its sound track", async () => {
    const played = await page.evaluate(async () => {
      const video = document.querySelector("video");
      video.currentTime = 8;
      await new Promise((resolve) => video.addEventListener("seeked", resolve, { once: true }));
      const picturesBefore = video.getVideoPlaybackQuality().totalVideoFrames, from = video.currentTime;
      await video.play();
      await new Promise((resolve) => setTimeout(resolve, 1500));
      video.pause();
      return { time: video.currentTime, width: video.videoWidth, height: video.videoHeight, duration: video.duration,
        picturesPerSecond: (video.getVideoPlaybackQuality().totalVideoFrames - picturesBefore) / (video.currentTime - from),
        pictureBytes: video.webkitVideoDecodedByteCount, soundBytes: video.webkitAudioDecodedByteCount };
    });
    assert.ok(played.time > 8.5, `the video moved on to ${played.time}`);
    // 18 a second; a video of the scenario's 2 frames a second would show 2 or 3.
    assert.ok(played.picturesPerSecond > 12, `${played.picturesPerSecond} pictures a second`);
    assert.equal(played.width, 1280);
    assert.equal(played.height, 720);
    assert.ok(Math.abs(played.duration - (14 + 1 / 18)) < 0.3, `the video lasts ${played.duration} s`); // 253 pictures
    assert.ok(played.pictureBytes > 0);
    assert.ok(played.soundBytes > 0, "the sound track is decoded");
  });

  test("a click on a plot shows that moment in the video", async () => {
    const plot = await page.$('figure.plot[data-title="Airspeed"] .u-over');
    await plot.scrollIntoViewIfNeeded();
    const box = await plot.boundingBox();
    await page.mouse.click(box.x + box.width * 0.25, box.y + box.height / 2);
    const time = await page.$eval("video", (video) => video.currentTime);
    assert.ok(Math.abs(time - 3.5) < 0.5, `the video went to ${time} s`);
  });
});
