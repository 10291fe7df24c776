// The page of one piece: draws the notation with verovio from the page's
// MusicXML, plays the sound (or runs a clock where there is none), moves a
// playhead over the piano roll and marks the notes sounding now in both
// pictures. Every time comes from the MIDI file's notes in window.musPiece;
// the notation's drawn notes are matched to them by pitch and onset.
(function () {
  'use strict';
  const piece = window.musPiece;
  const KEY = 1;
  const ON_TICK = 2;
  const START = 4;
  const END = 5;
  const byId = (id) => document.getElementById(id);
  const SVG = 'http://www.w3.org/2000/svg';

  function clockText(seconds) {
    const tenths = Math.round(Math.max(0, seconds) * 10);
    const whole = Math.floor(tenths / 10);
    return Math.floor(whole / 60) + ':' + String(whole % 60).padStart(2, '0') + '.' + (tenths % 10);
  }

  // The tempo change in force at `value`, found by `column` (0: ticks, 1: seconds).
  function tempoAt(value, column) {
    let change = piece.tempo.length > 0 ? piece.tempo[0] : [0, 0, 500000];
    for (const next of piece.tempo) {
      if (next[column] > value) break;
      change = next;
    }
    return change;
  }

  function tickAt(seconds) {
    const [tick, start, quarter] = tempoAt(seconds, 1);
    return tick + ((seconds - start) * 1e6 / quarter) * piece.division;
  }

  function secondsAt(tick) {
    const [start, seconds, quarter] = tempoAt(tick, 0);
    return seconds + ((tick - start) / piece.division) * quarter / 1e6;
  }

  // The sound file through <audio>; the piece's length is the MIDI file's,
  // the sound's release after it plays on but moves nothing.
  function soundPlayer(audio) {
    return {
      time: () => Math.min(audio.currentTime, piece.seconds),
      playing: () => !audio.paused && !audio.ended,
      play: () => audio.play(),
      pause: () => audio.pause(),
      seek: (seconds) => { audio.currentTime = seconds; },
      on: (name, handler) => audio.addEventListener(name, handler),
    };
  }

  // A clock in place of a sound: plays, pauses and seeks the same way.
  function clockPlayer() {
    const events = new EventTarget();
    let offset = 0;
    let started = null;
    const time = () => (started === null ? offset
      : Math.min(piece.seconds, offset + (performance.now() - started) / 1000));
    const tell = (name) => events.dispatchEvent(new Event(name));
    return {
      time,
      playing: () => started !== null && time() < piece.seconds,
      play: () => {
        if (offset >= piece.seconds) offset = 0;
        started = performance.now();
        tell('play');
        return Promise.resolve();
      },
      pause: () => { offset = time(); started = null; tell('pause'); },
      seek: (seconds) => {
        offset = seconds;
        if (started !== null) started = performance.now();
        tell('seeked');
      },
      on: (name, handler) => events.addEventListener(name, handler),
    };
  }

  const audio = byId('sound');
  const player = audio ? soundPlayer(audio) : clockPlayer();
  const playButton = byId('play');
  const seek = byId('seek');
  const timeText = byId('time');
  seek.max = String(piece.seconds);

  const roll = byId('roll').querySelector('svg');
  const rollNotes = Array.from(roll.querySelectorAll('g.note'));
  const playhead = document.createElementNS(SVG, 'line');
  playhead.setAttribute('class', 'playhead');
  roll.appendChild(playhead);

  // The notation's element id of each MIDI note, and back.
  let notationIds = [];
  const noteOfId = new Map();
  let marked = new Set();

  function sounding(seconds) {
    const now = new Set();
    piece.notes.forEach((note, i) => {
      if (note[START] <= seconds && seconds < note[END]) now.add(i);
    });
    return now;
  }

  function elementsOf(i) {
    const elements = [rollNotes[i]];
    for (const id of notationIds[i] || []) elements.push(byId(id));
    return elements.filter((element) => element);
  }

  function mark(now) {
    for (const i of marked) {
      if (!now.has(i)) for (const element of elementsOf(i)) element.classList.remove('playing');
    }
    for (const i of now) {
      for (const element of elementsOf(i)) element.classList.add('playing');
    }
    marked = now;
  }

  function movePlayhead(seconds) {
    const tick = tickAt(seconds);
    let row = piece.rows[0];
    for (const next of piece.rows) {
      if (next.start > tick) break;
      row = next;
    }
    if (!row) return;
    const x = row.left + (Math.min(tick, row.end) - row.start) * row.ppt;
    playhead.setAttribute('x1', x);
    playhead.setAttribute('x2', x);
    playhead.setAttribute('y1', row.top - 4 * piece.unitsPerPixel);
    playhead.setAttribute('y2', row.bottom);
  }

  function update() {
    const seconds = player.time();
    movePlayhead(seconds);
    mark(sounding(seconds));
    timeText.textContent = clockText(seconds);
    if (document.activeElement !== seek) seek.value = String(seconds);
    playButton.textContent = player.playing() ? 'Pause' : 'Play';
    document.dispatchEvent(new CustomEvent('mus-time', {
      detail: { time: seconds, playing: player.playing() },
    }));
  }

  // One loop of animation frames while the player plays, however many
  // events ask for it.
  let following = false;

  function frame() {
    update();
    following = player.playing();
    if (following) requestAnimationFrame(frame);
  }

  function follow() {
    if (following) return;
    following = true;
    requestAnimationFrame(frame);
  }

  function playFrom(seconds) {
    player.seek(Math.max(0, Math.min(seconds, piece.seconds)));
    start();
  }

  function start() {
    const playing = player.play();
    if (playing && playing.catch) playing.catch(() => update());
    follow();
  }

  function toggle() {
    if (player.playing()) {
      player.pause();
    } else {
      start();
    }
    update();
  }

  player.on('play', follow);
  player.on('playing', follow);
  for (const name of ['pause', 'seeked', 'ended']) player.on(name, update);
  playButton.addEventListener('click', toggle);
  seek.addEventListener('input', () => { player.seek(Number(seek.value)); update(); });
  document.addEventListener('keydown', (event) => {
    const typing = event.target.closest && event.target.closest('textarea, select, input:not([type=range])');
    if (event.key !== ' ' || typing || event.repeat) return;
    event.preventDefault();
    toggle();
  });

  // A click on a note of the roll plays from its start; anywhere else in a
  // row, from the time under the pointer.
  roll.addEventListener('click', (event) => {
    const note = event.target.closest('g.note');
    if (note && rollNotes.indexOf(note) >= 0) {
      playFrom(piece.notes[rollNotes.indexOf(note)][START]);
      return;
    }
    const point = new DOMPoint(event.clientX, event.clientY).matrixTransform(
      roll.getScreenCTM().inverse());
    const pixel = piece.unitsPerPixel;
    const row = piece.rows.find((r) => point.y >= r.top - 30 * pixel && point.y <= r.bottom + 4 * pixel);
    if (!row) return;
    const tick = row.start + Math.max(0, point.x - row.left) / row.ppt;
    playFrom(secondsAt(Math.min(tick, row.end)));
  });

  // The notes that a tie carries on from an earlier one, each to the note
  // it continues: they start no sound of their own.
  function tieContinuations(toolkit) {
    const continues = new Map();
    for (const tie of document.querySelectorAll('#notation g.tie')) {
      const attributes = toolkit.getElementAttr(tie.id);
      const start = (attributes.startid || '').replace('#', '');
      const end = (attributes.endid || '').replace('#', '');
      if (start && end) continues.set(end, start);
    }
    return continues;
  }

  // Pairs each note the notation starts with the MIDI note of its pitch
  // nearest its onset; a tied note goes with the note its tie starts at.
  function matchNotes(toolkit) {
    const byKey = new Map();
    piece.notes.forEach((note, i) => {
      if (!byKey.has(note[KEY])) byKey.set(note[KEY], []);
      byKey.get(note[KEY]).push(i);
    });
    const continues = tieContinuations(toolkit);
    const taken = new Set();
    notationIds = piece.notes.map(() => []);
    noteOfId.clear();
    const entries = toolkit.renderToTimemap();
    for (const entry of entries) {
      const tick = entry.qstamp * piece.quarterTicks;
      for (const id of entry.on || []) {
        if (continues.has(id)) continue;
        const pitch = toolkit.getMIDIValuesForElement(id).pitch;
        let best = -1;
        for (const i of byKey.get(pitch) || []) {
          if (taken.has(i)) continue;
          const distance = Math.abs(piece.notes[i][ON_TICK] - tick);
          if (best < 0 || distance < Math.abs(piece.notes[best][ON_TICK] - tick)) best = i;
        }
        if (best < 0) continue;
        taken.add(best);
        notationIds[best].push(id);
        noteOfId.set(id, best);
      }
    }
    // Tied notes in the order they are drawn, each after the one it continues.
    for (const entry of entries) {
      for (const id of entry.on || []) {
        if (!continues.has(id) || !noteOfId.has(continues.get(id))) continue;
        const i = noteOfId.get(continues.get(id));
        notationIds[i].push(id);
        noteOfId.set(id, i);
      }
    }
  }

  let toolkit = null;
  let drawnWidth = 0;

  function drawNotation() {
    const box = byId('notation');
    const width = box.clientWidth;
    if (width === drawnWidth) return;
    drawnWidth = width;
    const scale = width < 600 ? 30 : 40;
    toolkit.setOptions({
      scale,
      pageWidth: Math.max(1000, Math.round((width * 100) / scale)),
      pageHeight: 60000,
      adjustPageHeight: true,
      pageMarginLeft: 20,
      pageMarginRight: 20,
      breaks: 'auto',
      footer: 'none',
    });
    // Loading lays the notation out anew, with new element ids.
    if (!toolkit.loadData(piece.musicxml)) {
      box.innerHTML = '<p class="silent">The notation could not be drawn.</p>';
      return;
    }
    let svg = '';
    for (let page = 1; page <= toolkit.getPageCount(); page++) svg += toolkit.renderToSVG(page);
    box.innerHTML = svg;
    matchNotes(toolkit);
    marked = new Set();
    update();
  }

  function startNotation() {
    // Verovio's warnings about the MusicXML go nowhere: the page shows what it can.
    if (verovio.enableLog) verovio.enableLog(verovio.LOG_OFF);
    toolkit = new verovio.toolkit();
    drawNotation();
    window.musPage.notationReady = true;
    document.dispatchEvent(new Event('mus-notation'));
    let pending = null;
    window.addEventListener('resize', () => {
      clearTimeout(pending);
      pending = setTimeout(drawNotation, 150);
    });
  }

  byId('notation').addEventListener('click', (event) => {
    const note = event.target.closest('g.note');
    if (note && noteOfId.has(note.id)) playFrom(piece.notes[noteOfId.get(note.id)][START]);
  });

  window.musPage = {
    player,
    notationReady: false,
    toolkit: () => toolkit,
    noteOfElement: (id) => (noteOfId.has(id) ? noteOfId.get(id) : -1),
    play: start,
    pause: () => { player.pause(); update(); },
  };
  if (piece.musicxml && typeof verovio !== 'undefined') {
    verovio.module.onRuntimeInitialized = startNotation;
  } else {
    window.musPage.notationReady = true;  // nothing to draw
  }
  update();
})();
