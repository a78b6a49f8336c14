// The live panel's page: the panel as the server draws it, the pilot's mouse on its knobs,
// and the controls beside it. Plain script, no build step.
"use strict";

const canvas = document.getElementById("panel");
const context = canvas.getContext("2d");
const $ = (id) => document.getElementById(id);

let socket = null;
let hello = null;        // the panel: size, gauges and their areas, variables, failures, feed
let picture = null;      // ImageData of the whole panel, as the server last sent it
let pending = Promise.resolve(); // pictures are applied in the order they came
let status = null;

// ---- the connection, kept open ---------------------------------------------------------

function connect() {
  socket = new WebSocket(`ws://${location.host}/live${location.search}`);
  socket.binaryType = "arraybuffer";
  socket.onopen = () => showConnection("connected");
  socket.onclose = () => {
    showConnection("lost: reconnecting");
    setTimeout(connect, 1000);
  };
  socket.onmessage = (event) => {
    if (typeof event.data === "string") receive(JSON.parse(event.data));
    else pending = pending.then(() => applyFrame(event.data)).catch((error) => showError(`picture: ${error}`));
  };
}

function send(message) {
  if (socket && socket.readyState === WebSocket.OPEN) socket.send(JSON.stringify(message));
}

function showConnection(text) {
  const element = $("connection");
  element.textContent = text;
  element.className = "state " + (text === "connected" ? "connected" : "lost");
}

function showError(text) {
  $("error").textContent = text;
}

function receive(message) {
  switch (message.type) {
    case "hello": return setUp(message);
    case "status": return showStatus(message);
    case "tone": return playTone();
    case "error": return showError(message.message);
  }
}

// ---- pictures: tiles that changed, each new pixels exclusive-or the old, zlib-packed ---

async function applyFrame(buffer) {
  const view = new DataView(buffer);
  const kind = view.getUint8(0), tile = view.getUint16(2, true);
  const width = view.getUint16(8, true), height = view.getUint16(10, true), count = view.getUint32(12, true);
  if (kind === 1 && (!picture || picture.width !== width || picture.height !== height)) {
    canvas.width = width;
    canvas.height = height;
    picture = context.createImageData(width, height);
  }
  if (!picture) return;
  const indexes = new Uint32Array(buffer.slice(16, 16 + 4 * count));
  const packed = new Blob([buffer.slice(16 + 4 * count)]);
  const raw = new Uint8Array(await new Response(packed.stream().pipeThrough(new DecompressionStream("deflate"))).arrayBuffer());
  const across = Math.ceil(width / tile);
  const pixels = picture.data;
  let at = 0, left = width, top = height, right = 0, bottom = 0;
  for (const index of indexes) {
    const x0 = (index % across) * tile, y0 = Math.floor(index / across) * tile;
    const x1 = Math.min(x0 + tile, width), y1 = Math.min(y0 + tile, height);
    for (let y = y0; y < y1; y++) {
      for (let x = x0; x < x1; x++, at += 3) {
        const p = (y * width + x) * 4;
        if (kind === 1) {
          pixels[p] = raw[at]; pixels[p + 1] = raw[at + 1]; pixels[p + 2] = raw[at + 2];
        } else {
          pixels[p] ^= raw[at]; pixels[p + 1] ^= raw[at + 1]; pixels[p + 2] ^= raw[at + 2];
        }
        pixels[p + 3] = 255;
      }
    }
    left = Math.min(left, x0); top = Math.min(top, y0); right = Math.max(right, x1); bottom = Math.max(bottom, y1);
  }
  if (right > left) context.putImageData(picture, 0, 0, left, top, right - left, bottom - top);
  canvas.dataset.frame = view.getUint32(4, true);
}

// ---- the mouse: clicks, held knobs, cursors and help texts -----------------------------

const CURSORS = { 0: "crosshair", 1: "e-resize", 2: "w-resize", 5: "pointer" };

// The gauge and face point under a point of the page, and the region of the gauge's face
// holding it: the server cut each face into regions by the host's own rule, so what a
// region says (a click there turns a knob, its cursor, its help) is what the host does.
function under(event) {
  if (!hello) return null;
  const box = canvas.getBoundingClientRect();
  const px = (event.clientX - box.left) * canvas.width / box.width;
  const py = (event.clientY - box.top) * canvas.height / box.height;
  for (let i = hello.gauges.length - 1; i >= 0; i--) {
    const g = hello.gauges[i];
    if (px < g.x || py < g.y || px >= g.x + g.width || py >= g.y + g.height) continue;
    const x = Math.floor((px - g.x) * g.face_width / g.width), y = Math.floor((py - g.y) * g.face_height / g.height);
    const region = g.regions.find((r) => x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height) || null;
    return { gauge: i, x, y, region };
  }
  return null;
}

let holding = null;

canvas.addEventListener("mousemove", (event) => {
  const spot = under(event);
  const region = spot && spot.region;
  canvas.style.cursor = region && region.clicks ? (CURSORS[region.cursor] || "pointer") : "default";
  canvas.title = region ? region.help : "";
});

canvas.addEventListener("mousedown", (event) => {
  const spot = under(event);
  if (!spot || !spot.region || !spot.region.clicks) return;
  event.preventDefault();
  const click = () => send({ type: "click", gauge: spot.gauge, x: spot.x, y: spot.y });
  click();
  // Held, a knob goes on turning, as it does in the simulator.
  holding = { timer: setTimeout(function repeat() { click(); holding.timer = setTimeout(repeat, 100); }, 400) };
});

function release() {
  if (holding) clearTimeout(holding.timer);
  holding = null;
}
canvas.addEventListener("mouseup", release);
canvas.addEventListener("mouseleave", release);

// ---- the alert tone, once the pilot has switched sound on -----------------------------

let audio = null, tone = null, sounding = null;

$("sound").addEventListener("click", async () => {
  if (audio) return;
  audio = new AudioContext();
  const bytes = await (await fetch("alert.wav")).arrayBuffer();
  tone = await audio.decodeAudioData(bytes);
  $("sound").textContent = "Sound is on";
  $("sound").disabled = true;
});

function playTone() {
  document.body.dataset.tones = Number(document.body.dataset.tones || 0) + 1;
  if (!audio || !tone) return;
  if (sounding) sounding.stop(); // a restarted tone plays from its beginning, once
  sounding = audio.createBufferSource();
  sounding.buffer = tone;
  sounding.connect(audio.destination);
  sounding.start();
}

// ---- the controls ------------------------------------------------------------------------

function setUp(message) {
  hello = message;
  if (!picture || picture.width !== message.width || picture.height !== message.height) {
    canvas.width = message.width;
    canvas.height = message.height;
    picture = context.createImageData(message.width, message.height);
  }
  const scenario = message.feed.kind === "scenario";
  $("scenario").hidden = !scenario;
  if (scenario) $("seek").max = message.feed.duration;
  $("feed").innerHTML = scenario ? "" :
    `<h2>Feed</h2><p>${message.feed.kind === "flightgear" ? "FlightGear" : "Lines"} on UDP port ${message.feed.port}</p>` +
    `<p id="packets"></p>`;

  const failures = $("failures");
  failures.innerHTML = "";
  for (const failure of message.failures) {
    const label = document.createElement("label");
    label.innerHTML = `<input type="checkbox" data-key="${failure.key}"> ${failure.name}`;
    label.querySelector("input").addEventListener("change", (event) =>
      send({ type: "failure", key: failure.key, on: event.target.checked }));
    failures.appendChild(label);
  }

  const rows = $("variables").tBodies[0];
  rows.innerHTML = "";
  for (const variable of message.variables) {
    const row = rows.insertRow();
    row.innerHTML = `<td class="name"></td><td><input type="text" inputmode="decimal"></td><td class="unit"></td>`;
    row.cells[0].textContent = variable.name.replace(/^VAR_/, "");
    row.cells[2].textContent = variable.unit;
    const input = row.querySelector("input");
    input.dataset.variable = variable.name;
    input.addEventListener("change", () => {
      const value = Number(input.value);
      if (input.value.trim() === "" || !Number.isFinite(value)) return showError(`${variable.name}: not a number`);
      send({ type: "set", variable: variable.name, value });
      input.blur();
    });
  }
}

function showStatus(message) {
  status = message;
  const values = message.values;
  $("clock").textContent = `host time ${message.time.toFixed(1)} s` + (message.paused ? ", paused" : "");
  $("lights").checked = values.VAR_PANEL_LIGHTS !== 0;
  $("power").checked = values.VAR_INSTRUMENT_POWER === 1;
  $("pause").checked = message.paused;
  for (const box of document.querySelectorAll("#failures input")) box.checked = message.failures.includes(Number(box.dataset.key));
  for (const input of document.querySelectorAll("#variables input")) {
    if (document.activeElement !== input) input.value = Number(values[input.dataset.variable].toFixed(4));
  }
  if (message.scenario) {
    $("play").textContent = message.scenario.playing ? "Pause" : "Play";
    if (document.activeElement !== $("seek")) $("seek").value = message.scenario.time;
    $("scenario-time").textContent = `${message.scenario.time.toFixed(0)} of ${message.scenario.duration} s`;
    $("speed").value = String(message.scenario.speed);
  }
  if ($("packets")) {
    const p = message.packets;
    $("packets").textContent = `${p.taken} packets taken, ${p.refused} refused` + (p.last_refusal ? ` (last: ${p.last_refusal})` : "");
  }
  const m = message.page_messages, r = message.requests;
  $("refusals").textContent = (m.refused || r.refused)
    ? `refused: ${m.refused} page messages` + (m.last_refusal ? ` (last: ${m.last_refusal})` : "") +
      `, ${r.refused} requests` + (r.last_refusal ? ` (last: ${r.last_refusal})` : "")
    : "";
  const faults = $("faults");
  faults.innerHTML = "";
  for (const text of [...message.faults, ...message.messages]) {
    const item = document.createElement("li");
    item.textContent = text;
    faults.appendChild(item);
  }
}

$("lights").addEventListener("change", (event) => send({ type: "set", variable: "VAR_PANEL_LIGHTS", value: event.target.checked ? 1 : 0 }));
$("power").addEventListener("change", (event) => send({ type: "set", variable: "VAR_INSTRUMENT_POWER", value: event.target.checked ? 1 : 0 }));
$("pause").addEventListener("change", (event) => send({ type: "pause", on: event.target.checked }));
$("play").addEventListener("click", () => send({ type: "play", on: !(status && status.scenario && status.scenario.playing) }));
$("speed").addEventListener("change", (event) => send({ type: "speed", value: Number(event.target.value) }));
$("seek").addEventListener("change", (event) => send({ type: "seek", time: Number(event.target.value) }));

connect();
