// The browser half of scripts/example-pages: screenshots of a site's index
// and of the example's page two seconds into playing, through headless
// Chromium. Usage: node example-pages.mjs COLLECTION_SITE EXAMPLE_SITE OUT_DIR
import puppeteer from 'puppeteer-core';
const [collection, example, out] = process.argv.slice(2);
const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium', headless: true,
  args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
});
const page = await browser.newPage();
await page.setViewport({ width: 1200, height: 800 });
await page.goto(`file://${collection}/index.html`, { waitUntil: 'load' });
await page.screenshot({ path: `${out}/example-index.png`, fullPage: true });
await page.goto(`file://${example}/MORNING.html`, { waitUntil: 'load' });
await page.waitForFunction(() => window.musPage && window.musPage.notationReady);
const reached = page.evaluate(() => new Promise((resolve) => {
  document.addEventListener('mus-time', function listen(event) {
    if (event.detail.time < 2) return;
    document.removeEventListener('mus-time', listen);
    window.musPage.pause();
    resolve();
  });
}));
await page.click('#play');
await reached;
await page.screenshot({ path: `${out}/example-page.png`, fullPage: true });
await browser.close();
