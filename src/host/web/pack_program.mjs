// The program's WebAssembly for the page: gzip at its best, then base64, so
// that it goes inside vesk.html as text. The page unpacks it with the
// browser's own DecompressionStream.
//   node pack_program.mjs IN.wasm OUT.txt
import fs from 'node:fs';
import zlib from 'node:zlib';

const [input, output] = process.argv.slice(2);
const packed = zlib.gzipSync(fs.readFileSync(input), {level: 9});
fs.writeFileSync(output, packed.toString('base64'));
