// The engine benchmark's workbook in HyperFormula: GROUPS chains of 7 x 7 cells fed by one
// root each, and a table of LINES lines with 6 columns (2 inputs, 4 line formulas) and totals.
// Prints JSON with the times in milliseconds.
const { HyperFormula } = require('hyperformula');

const GROUPS = Number(process.argv[2] || 100);
const LINES = Number(process.argv[3] || 10000);

function chainSheet() {
  const rows = [];
  for (let g = 0; g < GROUPS; g++) {
    const base = g * 8 + 1; // row of the root (1-based)
    rows.push([g + 1, null, null, null, null, null, null]);
    for (let level = 1; level <= 7; level++) {
      const row = [];
      for (let i = 0; i < 7; i++) {
        const col = String.fromCharCode(65 + i);
        if (level === 1) row.push(`=$A$${base}*${i + 2}`);
        else row.push(`=${col}${base + level - 1}+1`);
      }
      rows.push(row);
    }
  }
  return rows;
}

function tableSheet() {
  const rows = [];
  for (let l = 1; l <= LINES; l++) {
    rows.push([l % 97 + 1, (l % 13) + 0.5, `=A${l}*B${l}`, `=C${l}*0.12`, `=C${l}+D${l}`, `=E${l}-A${l}`]);
  }
  rows.push([`=SUM(A1:A${LINES})`, `=SUM(B1:B${LINES})`, `=SUM(C1:C${LINES})`, `=SUM(D1:D${LINES})`,
             `=SUM(E1:E${LINES})`, `=SUM(F1:F${LINES})`]);
  return rows;
}

const t0 = process.hrtime.bigint();
const hf = HyperFormula.buildFromSheets({ chains: chainSheet(), table: tableSheet() }, { licenseKey: 'gpl-v3' });
const t1 = process.hrtime.bigint();
const chains = hf.getSheetId('chains');
const commits = 200;
const t2 = process.hrtime.bigint();
for (let k = 0; k < commits; k++) {
  const g = k % GROUPS;
  hf.setCellContents({ sheet: chains, row: g * 8, col: 0 }, [[k + 7]]);
}
const t3 = process.hrtime.bigint();
// One table input (column A on a middle line), with its line formulas and the column sums.
const table = hf.getSheetId('table');
const t4 = process.hrtime.bigint();
for (let k = 0; k < commits; k++) {
  hf.setCellContents({ sheet: table, row: Math.floor(LINES / 2) + (k % 50), col: 0 }, [[(k % 89) + 1]]);
}
const t5 = process.hrtime.bigint();
const ms = (a, b) => Number(b - a) / 1e6;
console.log(JSON.stringify({ build_and_full_recalc_ms: ms(t0, t1), commit_ms: ms(t2, t3) / commits,
                             table_entry_ms: ms(t4, t5) / commits }));
