// A small Standard MIDI File reader of the test's own, so the pages are
// checked against the MIDI file rather than against their own data: the
// notes (a note off ends the earliest sounding note of its channel and key)
// with their times in seconds through the tempo map, and the piece's length.
import fs from 'node:fs';

function readVarLen(bytes, at) {
  let value = 0;
  for (;;) {
    const byte = bytes[at.pos++];
    value = value * 128 + (byte & 0x7f);
    if (byte < 0x80) return value;
  }
}

function readTrack(bytes, start, end, index, events) {
  const at = { pos: start };
  let time = 0;
  let status = 0;
  while (at.pos < end) {
    time += readVarLen(bytes, at);
    if (bytes[at.pos] >= 0x80) status = bytes[at.pos++];
    if (status === 0xff) {
      const type = bytes[at.pos++];
      const length = readVarLen(bytes, at);
      const data = bytes.subarray(at.pos, at.pos + length);
      at.pos += length;
      if (type === 0x51) events.push({ time, track: index, tempo: (data[0] << 16) | (data[1] << 8) | data[2] });
      if (type === 0x2f) events.push({ time, track: index, end: true });
    } else if (status === 0xf0 || status === 0xf7) {
      at.pos += readVarLen(bytes, at);
    } else {
      const kind = status & 0xf0;
      const size = kind === 0xc0 || kind === 0xd0 ? 1 : 2;
      const data = bytes.subarray(at.pos, at.pos + size);
      at.pos += size;
      if (kind === 0x90 || kind === 0x80) {
        const on = kind === 0x90 && data[1] > 0;
        events.push({ time, track: index, channel: status & 0x0f, key: data[0], on, off: !on });
      }
    }
  }
}

export function readMidiFile(path) {
  const bytes = fs.readFileSync(path);
  const division = bytes.readUInt16BE(12);
  const events = [];
  let pos = 14;
  for (let index = 0; pos < bytes.length; index++) {
    const length = bytes.readUInt32BE(pos + 4);
    readTrack(bytes, pos + 8, pos + 8 + length, index, events);
    pos += 8 + length;
  }
  events.sort((a, b) => a.time - b.time || a.track - b.track);
  const tempo = [{ tick: 0, seconds: 0, quarter: 500000 }];
  const seconds = (tick) => {
    let change = tempo[0];
    for (const next of tempo) if (next.tick <= tick) change = next;
    return change.seconds + ((tick - change.tick) / division) * change.quarter / 1e6;
  };
  const notes = [];
  const sounding = new Map();
  let end = 0;
  // Within one tick, offs before ons: a note struck again ends the one before.
  const ordered = events.slice().sort((a, b) => a.time - b.time || (a.off ? 0 : 1) - (b.off ? 0 : 1));
  for (const event of ordered) {
    if (event.tempo !== undefined) tempo.push({ tick: event.time, seconds: seconds(event.time), quarter: event.tempo });
    if (event.end) end = Math.max(end, event.time);
    if (event.key === undefined) continue;
    const id = event.channel * 128 + event.key;
    if (event.on) {
      const note = { key: event.key, track: event.track, on: event.time, off: null };
      notes.push(note);
      if (!sounding.has(id)) sounding.set(id, []);
      sounding.get(id).push(note);
    } else if (sounding.has(id) && sounding.get(id).length > 0) {
      sounding.get(id).shift().off = event.time;
    }
  }
  for (const note of notes) {
    if (note.off === null) note.off = end;
    note.start = seconds(note.on);
    note.end = seconds(note.off);
  }
  return { division, notes, length: seconds(end), tracks: new Set(notes.map((n) => n.track)).size };
}

// The keys of the notes sounding at `time` seconds, sorted.
export function keysSoundingAt(midi, time) {
  return midi.notes.filter((n) => n.start <= time && time < n.end).map((n) => n.key).sort((a, b) => a - b);
}
