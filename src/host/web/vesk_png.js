// The schematic as the command line's PNG encoder (libpng) writes it, byte
// for byte: 4 bits a pixel with the 16-colour palette, rows unfiltered, zlib
// at level 9 with memory level 9 (pako is zlib's deflate in JavaScript and
// gives the same bytes for the same settings), IDAT chunks of at most libpng's
// compressed-data buffer.
'use strict';

const vesk_png = (() => {
  const kPngChunkBytes = 8192;

  const crcTable = (() => {
    const table = new Uint32Array(256);
    for (let n = 0; n < 256; ++n) {
      let c = n;
      for (let k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
      table[n] = c >>> 0;
    }
    return table;
  })();

  function crc32(bytes) {
    let c = 0xFFFFFFFF;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xFF] ^ (c >>> 8);
    return (c ^ 0xFFFFFFFF) >>> 0;
  }

  function chunk(type, data) {
    const out = new Uint8Array(12 + data.length);
    const view = new DataView(out.buffer);
    view.setUint32(0, data.length);
    for (let i = 0; i < 4; ++i) out[4 + i] = type.charCodeAt(i);
    out.set(data, 8);
    view.setUint32(8 + data.length, crc32(out.subarray(4, 8 + data.length)));
    return out;
  }

  // pixels: one colour number a pixel, row by row; palette: R, G, B for each colour.
  function schematicPng(pixels, widthPx, palette) {
    const heightPx = pixels.length / widthPx;
    const rowBytes = 1 + widthPx / 2;
    const rows = new Uint8Array(rowBytes * heightPx);
    for (let y = 0; y < heightPx; ++y) {
      for (let x = 0; x < widthPx; x += 2) {
        const at = y * widthPx + x;
        rows[y * rowBytes + 1 + x / 2] = (pixels[at] << 4) | pixels[at + 1];
      }
    }
    const header = new Uint8Array(13);
    const view = new DataView(header.buffer);
    view.setUint32(0, widthPx);
    view.setUint32(4, heightPx);
    header.set([4, 3, 0, 0, 0], 8);  // bit depth, palette colour, deflate, adaptive filters, no interlace
    const compressed = pako.deflate(rows, {level: 9, memLevel: 9});
    const parts = [new Uint8Array([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A]), chunk('IHDR', header),
                   chunk('PLTE', palette)];
    for (let at = 0; at < compressed.length; at += kPngChunkBytes) {
      parts.push(chunk('IDAT', compressed.subarray(at, at + kPngChunkBytes)));
    }
    parts.push(chunk('IEND', new Uint8Array(0)));
    return new Blob(parts, {type: 'image/png'});
  }

  return {schematicPng};
})();
