// Renders a MusicXML file with verovio, every page, and tells what it drew:
// the pages, the staves of each page, the accidentals drawn, the MEI it read the
// file as (for the tests to compare with the pitches), and every line
// verovio logged. Usage: node verovio_render.js SCORE.musicxml OUT_PREFIX
// (writes OUT_PREFIX-N.svg for each page and OUT_PREFIX.mei).
'use strict';
const fs = require('fs');
const path = require('path');

const [score, prefix] = process.argv.slice(2);
const moduleDir = process.env.MUS_NODE_MODULES || path.join(__dirname, '../../node_modules');
const verovio = require(path.join(moduleDir, 'verovio'));

function count(text, pattern) {
  return (text.match(pattern) || []).length;
}

verovio.module.onRuntimeInitialized = () => {
  verovio.enableLogToBuffer(true);
  const toolkit = new verovio.toolkit();
  toolkit.setOptions({ adjustPageHeight: false, breaks: 'auto' });
  const loaded = toolkit.loadData(fs.readFileSync(score).toString());
  const lines = [`loaded ${loaded}`];
  const pages = toolkit.getPageCount();
  lines.push(`pages ${pages}`);
  for (let page = 1; page <= pages; ++page) {
    const svg = toolkit.renderToSVG(page);
    fs.writeFileSync(`${prefix}-${page}.svg`, svg);
    lines.push(`page ${page} staves ${count(svg, /class="staff"/g)}` +
               ` accidentals ${count(svg, /class="accid">/g)}`);
  }
  fs.writeFileSync(`${prefix}.mei`, toolkit.getMEI());
  for (const line of toolkit.getLog().split('\n')) {
    if (line.trim() !== '') lines.push(`log ${line}`);
  }
  process.stdout.write(lines.join('\n') + '\n');
};
