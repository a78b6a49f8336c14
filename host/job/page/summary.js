// The flight summary: the video of the panel, plots of the flight over time with the
// failures as bands, the faults the host recorded and the run's settings. The data comes
// from the page itself (the job writes it in); the plots are drawn with uPlot.
//
// A click on a plot shows that moment in the video; while the video plays, a line marks
// its moment on every plot. Dragging across a plot zooms into that stretch of time on all
// of them; a double click zooms out.
"use strict";

(function () {
  const flight = JSON.parse(document.getElementById("flight-data").textContent);
  const main = document.getElementById("summary");

  const LINE_COLOURS = ["#4fc3f7", "#ffb74d", "#aed581", "#f48fb1"];
  const FAILURE_COLOURS = ["rgba(239, 83, 80, 0.22)", "rgba(171, 71, 188, 0.24)", "rgba(255, 112, 67, 0.22)",
    "rgba(92, 107, 192, 0.28)", "rgba(141, 110, 99, 0.30)"];
  const ALERT_COLOUR = "rgba(255, 193, 7, 0.45)";
  const AXIS_COLOUR = "#aeb4bd";
  const GRID_COLOUR = "#2b3036";
  const PLOT_HEIGHT = 190;
  // Time marks fall on whole seconds and minutes.
  const TIME_STEPS = [1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200];

  function element(tag, attributes, ...children) {
    const made = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes || {})) made.setAttribute(name, value);
    for (const child of children) made.append(child);
    return made;
  }

  // Seconds as m:ss, the way the scenario's times read on a clock.
  function clock(seconds) {
    const whole = Math.round(seconds);
    return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, "0")}`;
  }

  function table(headings, rows) {
    return element("table", {},
      element("thead", {}, element("tr", {}, ...headings.map((heading) => element("th", {}, heading)))),
      element("tbody", {}, ...rows.map((row) => element("tr", {}, ...row.map((cell) => element("td", {}, cell))))));
  }

  const time = flight.time;
  const duration = time.length ? time[time.length - 1] : 0;

  // Each failure keeps one colour on every plot and in the key.
  const failureNames = [...new Set(flight.failures.map((band) => band.name))];
  const failureColour = (name) => FAILURE_COLOURS[failureNames.indexOf(name) % FAILURE_COLOURS.length];

  // ---- heading and the video --------------------------------------------------------------

  main.textContent = "";
  const alertCount = flight.alerts.length;
  main.append(element("header", {},
    element("h1", {}, flight.title),
    element("p", { class: "facts" },
      `${clock(duration)} of flight, ${time.length} frames, ${flight.faults.length} ${flight.faults.length === 1 ? "fault" : "faults"}, ` +
      (alertCount ? `the alert sounded ${alertCount === 1 ? "once" : alertCount + " times"}` : "the alert did not sound"))));

  let video = null;
  const film = element("section", { class: "film" });
  if (flight.video) {
    video = element("video", { src: flight.video, controls: "", preload: "metadata" });
    if (flight.poster) video.poster = flight.poster;
    film.append(video);
  }
  if (flight.animation) film.append(element("img", { src: flight.animation, alt: "the panel over the flight, animated" }));
  if (film.childElementCount) main.append(film);

  if (flight.undrawn.length) {
    main.append(element("section", { class: "warning" },
      element("h2", {}, "Gauges the panel could not show"),
      element("ul", {}, ...flight.undrawn.map((line) => element("li", {}, line)))));
  }

  // ---- the plots ----------------------------------------------------------------------------

  if (failureNames.length || alertCount) {
    const key = element("p", { class: "key" }, "Bands: ");
    for (const name of failureNames) {
      const stretches = flight.failures.filter((band) => band.name === name)
        .map((band) => `${clock(band.start)}-${clock(band.end)}`).join(", ");
      key.append(element("span", { class: "band" }, element("i", { style: `background:${failureColour(name)}` }), `${name} ${stretches}`));
    }
    if (alertCount) {
      key.append(element("span", { class: "band" }, element("i", { style: `background:${ALERT_COLOUR}` }),
        "alert sounding (radio altimeter)"));
    }
    main.append(key);
  }
  main.append(element("p", { class: "hint" },
    "Click a plot to see that moment in the video; drag across a plot to zoom into a stretch of time, double-click to zoom out."));

  // Headings go round at 360: a jump of more than half a turn is not drawn as a line.
  function broken(values) {
    return values.map((value, i) => (i > 0 && value !== null && values[i - 1] !== null && Math.abs(value - values[i - 1]) > 180 ? null : value));
  }

  function fillBands(u, bands, colourOf) {
    const { ctx } = u;
    const { top, height } = u.bbox;
    for (const band of bands) {
      const from = u.valToPos(band.start, "x", true);
      const to = u.valToPos(band.end, "x", true);
      ctx.fillStyle = colourOf(band);
      ctx.fillRect(from, top, Math.max(to - from, 2), height);
    }
  }

  function markVideoMoment(u) {
    if (!video || !(video.currentTime > 0)) return;
    const x = u.valToPos(video.currentTime, "x", true);
    const { ctx } = u;
    const { top, height } = u.bbox;
    ctx.save();
    ctx.strokeStyle = "#ffffff";
    ctx.setLineDash([]);
    ctx.lineWidth = 1.5 * devicePixelRatio;
    ctx.beginPath();
    ctx.moveTo(x, top);
    ctx.lineTo(x, top + height);
    ctx.stroke();
    ctx.restore();
  }

  const plotsSection = element("section", { class: "plots" });
  main.append(plotsSection);
  const plots = [];
  for (const plot of flight.plots) {
    if (!plot.lines.length) continue;
    const figure = element("figure", { class: "plot", "data-title": plot.title });
    figure.append(element("figcaption", {}, `${plot.title}, ${plot.unit}`));
    plotsSection.append(figure);
    const options = {
      width: Math.max(figure.clientWidth, 320),
      height: PLOT_HEIGHT,
      cursor: { sync: { key: "flight", setSeries: false }, drag: { x: true, y: false } },
      scales: { x: { time: false }, y: plot.top ? { range: (u, low) => [Math.min(low, 0), plot.top] } : {} },
      axes: [
        { stroke: AXIS_COLOUR, grid: { stroke: GRID_COLOUR }, ticks: { stroke: GRID_COLOUR }, incrs: TIME_STEPS, values: (u, ticks) => ticks.map(clock) },
        { stroke: AXIS_COLOUR, grid: { stroke: GRID_COLOUR }, ticks: { stroke: GRID_COLOUR }, size: 56 },
      ],
      series: [
        { label: "time", value: (u, value) => (value === null ? "-" : clock(value)) },
        ...plot.lines.map((line, i) => ({
          label: line.label,
          stroke: LINE_COLOURS[i % LINE_COLOURS.length],
          width: 1.5,
          dash: line.label === "decision height" ? [6, 4] : undefined,
          value: (u, value) => (value === null ? "-" : `${Math.round(value * 10) / 10} ${plot.unit}`),
        })),
      ],
      hooks: {
        drawClear: [(u) => {
          fillBands(u, flight.failures, (band) => failureColour(band.name));
          if (plot.alert) fillBands(u, flight.alerts, () => ALERT_COLOUR);
        }],
        draw: [markVideoMoment],
      },
    };
    const data = [time, ...plot.lines.map((line) => (plot.heading ? broken(line.values) : line.values))];
    const u = new uPlot(options, data, figure);
    u.over.addEventListener("click", () => {
      if (!video || u.cursor.left === undefined || u.cursor.left < 0) return;
      video.currentTime = Math.min(Math.max(u.posToVal(u.cursor.left, "x"), 0), duration);
    });
    plots.push({ u, figure });
  }

  new ResizeObserver(() => {
    for (const { u, figure } of plots) {
      const width = Math.max(figure.clientWidth, 320);
      if (width !== u.width) u.setSize({ width, height: PLOT_HEIGHT });
    }
  }).observe(plotsSection);
  if (video) {
    for (const happening of ["timeupdate", "seeked"]) {
      video.addEventListener(happening, () => { for (const { u } of plots) u.redraw(false); });
    }
  }

  // ---- faults and settings ------------------------------------------------------------------

  const faults = element("section", { class: "faults" }, element("h2", {}, "Faults"));
  faults.append(flight.faults.length
    ? table(["gauge", "what the host saw"], flight.faults.map((fault) => [fault.gauge, fault.what]))
    : element("p", {}, "None: every gauge kept to the host's rules throughout."));
  main.append(faults);
  main.append(element("section", { class: "settings" }, element("h2", {}, "Settings"),
    table(["setting", "value"], flight.settings)));
})();
