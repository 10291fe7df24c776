// The site of --html in a real browser: Debian's Chromium, headless, driven
// by puppeteer-core, on sites made by the built mus from the example and
// from a folder of generated scores with two failures and a warning.
// Usage: node site_test.mjs MUS EXAMPLES_DIR
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

import { keysSoundingAt, readMidiFile } from './midi_file.mjs';

const [mus, examples] = process.argv.slice(2).map((arg) => path.resolve(arg));
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'mus-html-'));

function runMus(args, env = {}) {
  const run = spawnSync(mus, args, { cwd: work, env: { ...process.env, ...env }, encoding: 'utf8' });
  return run;
}

// Three voices' worth of generated scores: short, longer, a few failures,
// and one that converts with a warning (a length code " 2", read as 2).
const scores = {
  'ALPHA.MUS': ['-  Alpha: a scale', 'L04O4C', 'L04O4D', 'L04O4E', 'L04O4F', 'L04O4G', 'L04O4A', 'L04O4B', 'L04O5C'],
  'BRAVO.MUS': ['-  Bravo', 'L08O4E', 'L08O4G', 'L08O5C', 'L08O4G', 'L08O4E', 'L08O4G', 'L08O5C', 'L08O4G', 'L02O4C'],
  'CHARLIE.MUS': ['L02O3C', 'L02O3G', 'L 2O3E', 'L02O3C', 'L02O3G', 'L02O3C'],
  'BAD1.MUS': ['-  Broken', 'L04O4C', 'L04O4H'],
  'BAD2.MUS': ['L04O4C', 'L00O4C'],
};
// The line and column each score fails or warns at: the note name, the
// length code.
const failures = { 'BAD1.MUS': [4, 5], 'BAD2.MUS': [3, 2] };
const warnings = { 'CHARLIE.MUS': [4, 2, 'length-not-digits'] };

function writeScores() {
  fs.mkdirSync(path.join(work, 'scores'));
  fs.mkdirSync(path.join(work, 'midi'));
  for (const [name, lines] of Object.entries(scores)) {
    const text = ['1       120', ...lines, 'END', ''].join('\r\n');
    fs.writeFileSync(path.join(work, 'scores', name), text);
  }
}

let browser;
const sites = {};

before(async () => {
  writeScores();
  const example = runMus([path.join(examples, 'TUNE.MUS'), path.join(examples, 'BASS.MUS'),
    '-o', 'MORNING.mid', '--wav', 'MORNING.wav', '--html', 'example']);
  assert.equal(example.status, 0, example.stderr);
  const batch = runMus(['--each', '-d', 'midi', ...Object.keys(scores).map((name) => `scores/${name}`),
    '--html', 'batch']);
  assert.equal(batch.status, 1, batch.stderr);
  // No SoundFont: the page plays on a clock.
  const silent = runMus(['scores/ALPHA.MUS', '-o', 'silent.mid', '--html', 'silent'],
    { MUS_SOUNDFONT: path.join(work, 'no-such.sf2') });
  assert.equal(silent.status, 0, silent.stderr);
  for (const name of ['example', 'batch', 'silent']) sites[name] = path.join(work, name);
  browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    // Play starts from the page's own button; the policy flag keeps a
    // headless browser from refusing the sound all the same.
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
  });
});

after(async () => {
  if (browser) await browser.close();
  fs.rmSync(work, { recursive: true, force: true });
});

// Opens `file` of `site`, failing on any console error, page error, failed
// request or request for anything outside the site's folder.
async function open(site, file) {
  const page = await browser.newPage();
  const problems = [];
  const inside = pathToFileURL(site).href + '/';
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('requestfailed', (request) => problems.push(`failed: ${request.url()}`));
  page.on('request', (request) => {
    const url = request.url();
    if (!url.startsWith(inside) && !url.startsWith('data:')) problems.push(`outside: ${url}`);
  });
  await page.goto(pathToFileURL(path.join(site, file)).href, { waitUntil: 'load' });
  page.problems = problems;
  return page;
}

// Opens a piece's page once its notation is drawn, with the test's helper
// tiedOn(): the ids of the notes that a tie carries on, which start no sound
// of their own, by verovio's own tie elements.
async function openPiece(site, name) {
  const page = await open(site, `${name}.html`);
  await page.waitForFunction(() => window.musPage && window.musPage.notationReady, { timeout: 60000 });
  await page.evaluate(() => {
    window.tiedOn = () => {
      const toolkit = window.musPage.toolkit();
      return new Set(Array.from(document.querySelectorAll('#notation g.tie'),
        (tie) => (toolkit.getElementAttr(tie.id).endid || '').replace('#', '')));
    };
  });
  return page;
}

const visibleNames = (page) => page.$$eval('#pieces tbody tr',
  (rows) => rows.filter((row) => !row.hidden).map((row) => row.dataset.name));

describe('the index', () => {
  test('lists every piece, every failure and warning with its place, and the summary', async () => {
    const page = await open(sites.batch, 'index.html');
    assert.equal(await page.$eval('#summary', (e) => e.textContent), '3 converted, 2 failed');
    assert.deepEqual(await visibleNames(page), Object.keys(scores).map((s) => s.replace('.MUS', '')));
    const firstMessage = (name, kind) => page.$eval(`tr[data-name="${name}"]`, (tr, kind) => {
      const item = tr.querySelector(`.messages li.${kind}`);
      return {
        status: tr.dataset.status,
        where: item.querySelector('.where').textContent,
        code: item.querySelector('.code').textContent,
        line: item.querySelector('code.line').textContent,
      };
    }, kind);
    for (const [score, [line, column]] of Object.entries(failures)) {
      const row = await firstMessage(score.replace('.MUS', ''), 'error');
      assert.equal(row.status, 'failed');
      assert.equal(row.where, `scores/${score}:${line}:${column}`);
      assert.equal(row.line, scores[score][line - 2]);
    }
    for (const [score, [line, column, code]] of Object.entries(warnings)) {
      const row = await firstMessage(score.replace('.MUS', ''), 'warning');
      assert.equal(row.status, 'converted');
      assert.deepEqual([row.where, row.code, row.line],
        [`scores/${score}:${line}:${column}`, code, scores[score][line - 2]]);
    }
    const alpha = await page.$eval('tr[data-name="ALPHA"]', (tr) => ({
      title: tr.querySelector('.title').textContent,
      notes: tr.querySelector('.notes').textContent,
      links: Array.from(tr.querySelectorAll('a'), (a) => a.getAttribute('href')),
    }));
    assert.equal(alpha.title, 'Alpha: a scale');
    assert.equal(alpha.notes, String(readMidiFile(path.join(work, 'midi/ALPHA.mid')).notes.length));
    assert.deepEqual(alpha.links, ['ALPHA.html', 'ALPHA.html', 'ALPHA.mid', 'ALPHA.wav', 'ALPHA.musicxml']);
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('sorts by name, length and status, and filters', async () => {
    const page = await open(sites.batch, 'index.html');
    const lengths = async () => page.$$eval('#pieces tbody tr', (rows) => rows.map((r) => Number(r.dataset.seconds)));
    await page.click('button[data-sort="length"]');
    const up = await lengths();
    assert.deepEqual(up, up.slice().sort((a, b) => a - b));
    await page.click('button[data-sort="length"]');
    const down = await lengths();
    assert.deepEqual(down, up.slice().reverse());
    await page.click('button[data-sort="status"]');
    const statuses = await page.$$eval('#pieces tbody tr', (rows) => rows.map((r) => r.dataset.status));
    assert.deepEqual(statuses, ['failed', 'failed', 'converted', 'converted', 'converted']);
    await page.click('button[data-sort="name"]');
    await page.click('button[data-sort="name"]');
    assert.deepEqual(await visibleNames(page), ['CHARLIE', 'BRAVO', 'BAD2', 'BAD1', 'ALPHA']);
    await page.type('#filter', 'bad');
    assert.deepEqual(await visibleNames(page), ['BAD2', 'BAD1']);
    await page.$eval('#filter', (box) => { box.value = ''; });
    await page.type('#filter', 'division by zero');  // words of a failure's message
    assert.deepEqual(await visibleNames(page), ['BAD2']);
    assert.deepEqual(page.problems, []);
    await page.close();
  });
});

// What the notation of the open page draws: the staves of its first
// measure, and the notes that start a sound, with verovio's pitch of each.
function drawnNotes(page) {
  return page.evaluate(() => {
    const toolkit = window.musPage.toolkit();
    const tied = window.tiedOn();
    const drawn = Array.from(document.querySelectorAll('#notation g.note')).filter((g) => !tied.has(g.id));
    return {
      staves: document.querySelector('#notation g.measure').querySelectorAll('g.staff').length,
      notes: drawn.map((g) => ({ id: g.id, pitch: toolkit.getMIDIValuesForElement(g.id).pitch,
        seconds: toolkit.getTimeForElement(g.id) / 1000 })),
    };
  });
}

// Plays from the start on the page's own button and pauses at the page's
// first time event past one second; returns that time and what then shows.
async function playOneSecond(page) {
  const before = await page.$eval('#roll line.playhead', (line) => Number(line.getAttribute('x1')));
  const reached = page.evaluate(() => new Promise((resolve) => {
    document.addEventListener('mus-time', function listen(event) {
      if (event.detail.time < 1) return;
      document.removeEventListener('mus-time', listen);
      window.musPage.pause();
      resolve();
    });
  }));
  await page.click('#play');
  await reached;
  return page.evaluate((start) => {
    const time = window.musPage.player.time();
    const toolkit = window.musPage.toolkit();
    const tied = window.tiedOn();
    // A tied note shows as marked with the note it continues; each counts once.
    const marked = Array.from(document.querySelectorAll('#notation g.note.playing'))
      .filter((g) => !tied.has(g.id));
    const rolled = Array.from(document.querySelectorAll('#roll g.note.playing'));
    return {
      start,
      time,
      playhead: Number(document.querySelector('#roll line.playhead').getAttribute('x1')),
      notation: marked.map((g) => toolkit.getMIDIValuesForElement(g.id).pitch).sort((a, b) => a - b),
      roll: rolled.map((g) => Number(g.dataset.key)).sort((a, b) => a - b),
      // Where the roll draws each note sounding now: its rect's left and width.
      rects: rolled.map((g) => ({ on: Number(g.dataset.on), key: Number(g.dataset.key),
        x: Number(g.querySelector('rect').getAttribute('x')),
        width: Number(g.querySelector('rect').getAttribute('width')) })),
    };
  }, before);
}

// The playhead stands where the roll draws the time `time` of a note that
// sounds then: as far into its rect as the time is into the note.
function assertPlayheadOver(midi, shown) {
  assert.ok(shown.rects.length > 0, 'some note sounds after one second');
  const rect = shown.rects[0];
  const note = midi.notes.find((n) => n.on === rect.on && n.key === rect.key);
  const x = rect.x + ((shown.time - note.start) / (note.end - note.start)) * rect.width;
  assert.ok(Math.abs(shown.playhead - x) < 1.5, `playhead at ${shown.playhead}, the note's time at ${x}`);
  assert.ok(shown.playhead > shown.start, 'the playhead moved');
}

describe('a piece page', () => {
  for (const [site, name, midiFile] of [['example', 'MORNING', 'MORNING.mid'], ['batch', 'BRAVO', 'midi/BRAVO.mid']]) {
    test(`${site}: draws every staff and every note of the MIDI file`, async () => {
      const midi = readMidiFile(path.join(work, midiFile));
      const page = await openPiece(sites[site], name);
      const drawn = await drawnNotes(page);
      assert.equal(drawn.staves, midi.tracks);
      assert.equal(drawn.notes.length, midi.notes.length);
      assert.deepEqual(drawn.notes.map((n) => n.pitch).sort(), midi.notes.map((n) => n.key).sort());
      assert.deepEqual(page.problems, []);
      await page.close();
    });

    test(`${site}: plays for the piece's length and follows the sound`, async () => {
      const midi = readMidiFile(path.join(work, midiFile));
      const page = await openPiece(sites[site], name);
      const duration = await page.evaluate(() => ({
        player: Number(document.getElementById('seek').max),
        sound: document.getElementById('sound').duration,
      }));
      assert.ok(Math.abs(duration.player - midi.length) < 0.1, `${duration.player} against ${midi.length}`);
      assert.ok(duration.sound >= midi.length - 0.1, `the sound lasts ${duration.sound}`);
      const shown = await playOneSecond(page);
      assert.ok(shown.time >= 1 && shown.time < 3, `paused at ${shown.time}`);
      assertPlayheadOver(midi, shown);
      assert.deepEqual(shown.notation, keysSoundingAt(midi, shown.time));
      assert.deepEqual(shown.roll, keysSoundingAt(midi, shown.time));
      assert.deepEqual(page.problems, []);
      await page.close();
    });
  }

  test('clicking a note plays from its onset; the space bar plays and pauses', async () => {
    const midi = readMidiFile(path.join(work, 'MORNING.mid'));
    const page = await openPiece(sites.example, 'MORNING');
    const drawn = await drawnNotes(page);
    for (const note of [drawn.notes[5], drawn.notes[drawn.notes.length - 1]]) {
      const time = await page.evaluate((id) => {
        document.getElementById(id).querySelector('.notehead').dispatchEvent(
          new MouseEvent('click', { bubbles: true }));
        const at = window.musPage.player.time();
        window.musPage.pause();
        return at;
      }, note.id);
      // The MIDI note of that pitch that the notation places nearest.
      const onsets = midi.notes.filter((n) => n.key === note.pitch).map((n) => n.start);
      const nearest = onsets.reduce((a, b) => (Math.abs(b - note.seconds) < Math.abs(a - note.seconds) ? b : a));
      assert.ok(Math.abs(time - nearest) < 0.001, `at ${time}, the note starts at ${nearest}`);
    }
    const rollNote = await page.evaluate(() => {
      const g = document.querySelectorAll('#roll g.note')[3];
      g.querySelector('rect').dispatchEvent(new MouseEvent('click', { bubbles: true }));
      const at = window.musPage.player.time();
      window.musPage.pause();
      return { at, on: Number(g.dataset.on), key: Number(g.dataset.key) };
    });
    const clicked = midi.notes.find((n) => n.on === rollNote.on && n.key === rollNote.key);
    assert.ok(Math.abs(rollNote.at - clicked.start) < 0.001);
    // A click on no note in a row plays from the time under the pointer:
    // halfway along that note's rect, on a key above it where nothing sounds.
    const place = await page.evaluate(() => {
      const g = document.querySelectorAll('#roll g.note')[3];
      const rect = g.querySelector('rect');
      rect.scrollIntoView({ block: 'center' });
      const svg = document.querySelector('#roll svg');
      const x = Number(rect.getAttribute('x')) + Number(rect.getAttribute('width')) / 2;
      for (let y = Number(rect.getAttribute('y')) - 4; y > 0; y -= 8) {
        const point = new DOMPoint(x, y).matrixTransform(svg.getScreenCTM());
        const target = document.elementFromPoint(point.x, point.y);
        if (!target || target.closest('g.note') || !target.closest('#roll svg')) continue;
        target.dispatchEvent(new MouseEvent('click', { bubbles: true, clientX: point.x, clientY: point.y }));
        const at = window.musPage.player.time();
        window.musPage.pause();
        // A mouse event's place is in whole pixels: the time may be off by one.
        const pixel = 1 / svg.getScreenCTM().a / Number(rect.getAttribute('width'));
        return { at, on: Number(g.dataset.on), key: Number(g.dataset.key), pixel };
      }
      return null;
    });
    assert.ok(place, 'a free place above the note');
    const under = midi.notes.find((n) => n.on === place.on && n.key === place.key);
    const halfway = (under.start + under.end) / 2;
    const slack = place.pixel * (under.end - under.start);
    assert.ok(Math.abs(place.at - halfway) <= slack, `at ${place.at}, halfway is ${halfway}`);
    const playing = () => page.evaluate(() => window.musPage.player.playing());
    await page.keyboard.press('Space');
    assert.equal(await playing(), true);
    await page.keyboard.press('Space');
    assert.equal(await playing(), false);
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('without a sound file the playhead runs on a clock', async () => {
    const midi = readMidiFile(path.join(work, 'silent.mid'));
    const page = await openPiece(sites.silent, 'silent');
    assert.equal(await page.$('#sound'), null);
    const shown = await playOneSecond(page);
    assert.ok(shown.time >= 1 && shown.time < 3, `paused at ${shown.time}`);
    assertPlayheadOver(midi, shown);
    assert.deepEqual(shown.notation, keysSoundingAt(midi, shown.time));
    assert.deepEqual(page.problems, []);
    await page.close();
  });
});

test('every page of every site loads cleanly', async () => {
  for (const site of Object.values(sites)) {
    for (const file of fs.readdirSync(site).filter((f) => f.endsWith('.html'))) {
      const page = await open(site, file);
      if (file !== 'index.html') {
        await page.waitForFunction(() => window.musPage && window.musPage.notationReady, { timeout: 60000 });
      }
      assert.deepEqual(page.problems, [], `${site}/${file}`);
      await page.close();
    }
  }
});

