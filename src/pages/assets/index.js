// The index of a site: sorts its rows by name, length or status (a second
// click turns the order round) and hides the rows the filter does not match.
(function () {
  'use strict';
  const body = document.querySelector('#pieces tbody');
  const rows = Array.from(body.rows);
  const statusRank = { failed: 0, converted: 1 };
  const keys = {
    name: (row) => row.dataset.name,
    length: (row) => Number(row.dataset.seconds),
    status: (row) => statusRank[row.dataset.status],
  };

  function compare(a, b, key) {
    const x = keys[key](a);
    const y = keys[key](b);
    if (x < y) return -1;
    if (x > y) return 1;
    return Number(a.dataset.order) - Number(b.dataset.order);
  }

  function sortBy(button) {
    const key = button.dataset.sort;
    const up = button.classList.contains('active') && button.dataset.direction === 'up';
    for (const other of document.querySelectorAll('button.sort')) other.classList.remove('active');
    button.classList.add('active');
    button.dataset.direction = up ? 'down' : 'up';
    const sign = up ? -1 : 1;
    const sorted = rows.slice().sort((a, b) => sign * compare(a, b, key));
    for (const row of sorted) body.appendChild(row);
  }

  function filter(text) {
    const words = text.toLowerCase().split(/\s+/).filter((word) => word !== '');
    for (const row of rows) {
      const content = row.textContent.toLowerCase();
      row.hidden = !words.every((word) => content.includes(word));
    }
  }

  for (const button of document.querySelectorAll('button.sort')) {
    button.addEventListener('click', () => sortBy(button));
  }
  const box = document.getElementById('filter');
  box.addEventListener('input', () => filter(box.value));
  if (box.value !== '') filter(box.value);
})();
