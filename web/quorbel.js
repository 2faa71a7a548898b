// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// The page's script: it loads the module (quorbel's cuts and d88list's
// listing, compiled from the project's sources), places a chosen file's
// bytes in the module's memory, and renders what the module decided. It
// decides no fact of the file itself: the verdicts, the listing and the map
// come from the module's cuts and its JSON document.

// ---- The module -----------------------------------------------------------

// The most that a listing (the text, or the JSON) of a file of `size` bytes
// may grow to before the page stops collecting it: with the file itself,
// the text, the JSON and its parsed facts, the page stays below 3 times the
// file's size plus 32 MiB.
function outputLimit(size) {
  return 4 * 1024 * 1024 + Math.floor(size / 2);
}
// The largest file the page reads: far above any chain of 64 real disks.
const kFileLimit = 1024 * 1024 * 1024;
const kWasiBadDescriptor = 8;
const kWasiNoSpace = 51;
const kWasiSeekOnPipe = 70;

// `baseMemory` is the module's memory at its start, its static storage and
// stack; `fileAt` the place it gave for the file read last.
const module = { exports: null, baseMemory: 0, fileAt: 0, streams: null };

function memoryBytes() {
  return new Uint8Array(module.exports.memory.buffer);
}

// What the module writes to standard output (the text), standard error and
// descriptor 3 (the JSON), each collected in pieces up to `limit` bytes.
function newStreams(limit) {
  const stream = () => ({ pieces: [], size: 0, over: false });
  return { 1: stream(), 2: stream(), 3: stream(), limit };
}

const wasi = {
  fd_write(fd, iovs, count, written) {
    const view = new DataView(module.exports.memory.buffer);
    const streams = module.streams;
    const stream = streams !== null && (fd === 1 || fd === 2 || fd === 3) ? streams[fd] : null;
    if (stream === null) return kWasiBadDescriptor;
    let total = 0;
    for (let i = 0; i < count; ++i) {
      const at = view.getUint32(iovs + 8 * i, true);
      const length = view.getUint32(iovs + 8 * i + 4, true);
      if (stream.size + length > streams.limit) {
        stream.over = true;
        return kWasiNoSpace;
      }
      stream.pieces.push(memoryBytes().slice(at, at + length));
      stream.size += length;
      total += length;
    }
    view.setUint32(written, total, true);
    return 0;
  },
  fd_fdstat_get(fd, stat) {
    // A character device with no flags and no rights to narrow.
    const bytes = memoryBytes();
    bytes.fill(0, stat, stat + 24);
    bytes[stat] = 2;
    return 0;
  },
  fd_seek() {
    return kWasiSeekOnPipe;
  },
  fd_close() {
    return 0;
  },
};

async function loadModule() {
  const text = atob(QUORBEL_MODULE);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  const { instance } = await WebAssembly.instantiate(bytes, { wasi_snapshot_preview1: wasi });
  module.exports = instance.exports;
  module.exports._initialize();
  module.baseMemory = module.exports.memory.buffer.byteLength;
  loadPhrases();
}

// ---- The facts' words: d88list's phrase table, from the module -------------

// Each phrase by its name ("StopNoSector"), in English and Japanese: the
// script holds no word of the facts of its own.
const phrases = { en: {}, ja: {} };

function loadPhrases() {
  const e = module.exports;
  for (let id = 0; id < e.phraseCount(); ++id) {
    const name = cString(e.phraseName(id));
    phrases.en[name] = cString(e.phraseText(id, 0));
    phrases.ja[name] = cString(e.phraseText(id, 1));
  }
}

// The phrase `name` in the page's language, each {k} replaced by argument k.
function phrase(name, ...args) {
  const text = phrases[state.language][name] ?? name;
  return text.replace(/\{([1-9])\}/g, (whole, k) => String(args[Number(k) - 1] ?? ""));
}

// Lets the memory of byte arrays that are done with go at once, not at the
// script's next garbage collection, which may come long after: a large
// file's slices and listings would otherwise be held twice over.
function release(...arrays) {
  for (const array of arrays) {
    if (typeof array.buffer.transfer === "function") array.buffer.transfer(0);
  }
}

// The pieces in one array; the pieces are let go.
function joinBytes(pieces) {
  let size = 0;
  for (const piece of pieces) size += piece.length;
  const all = new Uint8Array(size);
  let at = 0;
  for (const piece of pieces) {
    all.set(piece, at);
    at += piece.length;
  }
  release(...pieces);
  return all;
}

// Runs `call` with fresh streams of `limit` bytes each; returns its result
// and what it wrote as the text and as the JSON.
function collect(call, limit) {
  module.streams = newStreams(limit);
  const result = call();
  const streams = module.streams;
  module.streams = null;
  release(...streams[2].pieces);
  const output = (fd) => ({ out: joinBytes(streams[fd].pieces), over: streams[fd].over });
  return { result, text: output(1), json: output(3) };
}

function cString(at) {
  const bytes = memoryBytes();
  let end = at;
  while (bytes[end] !== 0) ++end;
  return new TextDecoder().decode(bytes.subarray(at, end));
}

// Copies `file` into the place the module gives for it, in slices, so that
// no second whole copy of it is held, and tells the module its name. The
// browser reads a few slices at once: one read at a time leaves it waiting.
// The module owns its memory: the script writes nowhere else.
async function placeFile(file, name = file.name) {
  const at = module.exports.fileBuffer(file.size);
  if (at === 0) throw new Error(t().noMemory);
  module.fileAt = at;
  const slice = 4 * 1024 * 1024;
  const readsAhead = 4;
  const reads = [];
  let next = 0;
  const readNext = () => {
    if (next >= file.size) return;
    const at = next;
    reads.push(file.slice(at, at + slice).arrayBuffer().then((bytes) => ({ at, bytes })));
    next += slice;
  };
  while (reads.length < readsAhead && next < file.size) readNext();
  while (reads.length > 0) {
    const { at, bytes } = await reads.shift();
    readNext();
    const part = new Uint8Array(bytes);
    memoryBytes().set(part, module.fileAt + at);
    release(part);
  }
  const buffer = memoryBytes().subarray(module.exports.nameBuffer(),
                                        module.exports.nameBuffer() + module.exports.nameCapacity() - 1);
  const { written } = new TextEncoder().encodeInto(name, buffer);
  buffer[written] = 0;
}

// The module's language number for `language` ("en" 0, "ja" 1).
function languageNumber(language) {
  return language === "ja" ? 1 : 0;
}

// quorbel's cuts and d88list's listing and JSON of the placed file, from
// one listing pass, their words in `language`, with the bytes of the file
// that the cuts and the listing each delivered to the module, and the bytes
// that its hashers took.
function examine(size, language) {
  const e = module.exports;
  let delivered = e.bytesDelivered();
  const since = () => {
    const before = delivered;
    delivered = e.bytesDelivered();
    return delivered - before;
  };
  const images = e.openFile(module.fileAt, size);
  const cuts = runCuts(-1);
  const reads = { cuts: since() };
  const { parts, tail } = readParts();
  reads.parts = since();
  const hashedBefore = e.bytesHashed();
  const { result, text, json } = collect(() => e.listFile(languageNumber(language)), outputLimit(size));
  reads.listing = since();
  reads.hashed = e.bytesHashed() - hashedBefore;
  const catalogues = { count: e.catalogueCount(), disks: e.catalogueDisks() };
  return { images, cuts, parts, tail, text, json, listed: result, reads, catalogues };
}

// quorbel's cuts of the placed file, for `image` -1, or of image `image`'s
// file of its own, as quorbel NAME.N.EXT cuts it; null where that image
// cannot be opened.
function runCuts(image) {
  const e = module.exports;
  if (e.startCuts(image) === -1 && image >= 0) return null;
  const cuts = [];
  for (let row = 0; row < e.cutRows(); ++row) {
    const action = e.cutRow(row);
    const name = cString(e.cutName(row));
    const at = e.cutBytes(row);
    // The bytes of a written file are taken at once: the next cut reuses the buffer.
    cuts.push({ name, action, bytes: action === 0 ? memoryBytes().slice(at, at + e.cutSize(row)) : null });
  }
  return cuts;
}

// The cuts' downloads, made once; the raw bytes are let go.
function cutUrls(cuts) {
  for (const cut of cuts) {
    cut.url = cut.bytes ? blobUrl([cut.bytes], "application/octet-stream") : null;
    cut.bytes = null;
  }
}

// What becomes of each image, as d88split decides it (the module's kinds in order).
const kPartKinds = ["part", "repeat", "zero header", "header gone", "read error"];

// The images of the placed file as d88split takes them: each part's name
// and the bytes of the file it holds, or why it is not written; and where
// the bytes after the last image start (-1 for none).
function readParts() {
  const e = module.exports;
  const count = e.examineParts();
  const parts = [];
  for (let image = 0; image < count; ++image) {
    parts.push({ image, kind: kPartKinds[e.partKind(image)], offset: e.partOffset(image), extent: e.partExtent(image),
                 inFile: e.partInFile(image), sameAs: e.partSameAs(image), name: cString(e.partName(image)) });
  }
  return { parts, tail: e.partsTail() };
}

// Whether `file` is a catalogue rather than a disk, by its first bytes, as
// the module's catalogue library tells them.
async function isCatalogue(file) {
  const head = new Uint8Array(await file.slice(0, 4096).arrayBuffer());
  const at = module.exports.fileBuffer(head.length);
  if (at === 0) throw new Error(t().noMemory);
  memoryBytes().set(head, at);
  return module.exports.isCatalogue(at, head.length) === 1;
}

// Loads `file` as a catalogue; returns what the page says of it: its name,
// and either the disks it lists or why it did not load, in both languages.
async function loadCatalogue(file) {
  const e = module.exports;
  const disksBefore = e.catalogueDisks();
  let loaded = false;
  if (file.size <= kFileLimit) {
    await placeFile(file);
    loaded = e.loadCatalogue(file.size) === 1;
  }
  const said = { name: file.name, loaded, disks: e.catalogueDisks() - disksBefore, error: null, size: file.size };
  if (!loaded && file.size > kFileLimit) said.tooBig = true;
  else if (!loaded) {
    said.error = {};
    for (const language of ["en", "ja"]) {
      const { text } = collect(() => e.catalogueErrorText(languageNumber(language)), 65536);
      said.error[language] = new TextDecoder().decode(text.out);
    }
  }
  return said;
}

// ---- The facts, format 1 or 2 ---------------------------------------------

// The JSON document in the form the page renders, which is format 2's. A
// format-1 document (no "format" key) lacks some facts; they stay null, and
// the page leaves out what it would render from them.
function normalize(doc) {
  // Format 3 adds to format 2: the verdicts, the summary and the records each run read.
  const format = doc.format === 3 ? 3 : doc.format === 2 ? 2 : 1;
  const images = (doc.images || []).map((image) => ({
    ...image,
    sameAs: image.sameAs ?? null,
    layout: image.layout ?? null,
    remarks: image.remarks || [],
    cutShort: image.cutShort ?? false,
    catalogue: image.catalogue ?? null,
    tracks: (image.tracks || []).map((track) => ({
      ...track,
      absent: track.absent === true,
      beyondFile: track.beyondFile ?? false,
      sameAs: track.sameAs ?? null,
      unformatted: track.unformatted ?? false,
      end: track.end ?? (track.cut ? "cut" : null),
      sectors: track.sectors || [],
    })),
  }));
  const cuts = (doc.cuts || []).map((cut) => ({
    ...cut,
    output: cut.output ?? cut.file,
    refusal: cut.refusal ?? null,
    stop: cut.stop ?? null,
    verdict: cut.verdict ?? null,
    verdictText: cut.verdictText ?? null,
    warnings: format >= 2 ? cut.warnings || [] : null,
    filler: cut.filler || [],
  }));
  return {
    format,
    summary: doc.summary ?? null,
    file: doc.file,
    fileSize: doc.fileSize ?? null,
    looksLikeD88: typeof doc.looksLikeD88 === "boolean" ? doc.looksLikeD88 : null,
    remarks: doc.remarks || [],
    catalogue: doc.catalogue ?? null,
    images,
    cuts,
    errors: doc.errors || [],
  };
}

// ---- Words ------------------------------------------------------------------

// The phrases of a track's ends that the map tells of its last record.
const kTrackEndPhrases = {
  "cut": "LastCut", "file end": "LastFileEnd", "read error": "LastReadError", "next track": "LastNextTrack",
  "image end": "LastImageEnd",
};

// The phrases of the status codes that have a name.
const kStatusPhrases = {
  0x10: "StatusDeletedData", 0xa0: "StatusIdCrc", 0xb0: "StatusDataCrc", 0xe0: "StatusNoAddressMark", 0xf0: "StatusNoDataMark",
};

const words = {
  en: {
    subtitle: "cuts OP, CB and ED out of a D88 disk image",
    chooseHeading: "Choose a disk image",
    chooseText: "Choose a D88 file (.d88, .d77, .d68, .88d), or drop one anywhere on this page. A catalogue of known disks (a software list, an XML datafile or a clrmamepro file) chosen or dropped with it, or before, names each disk it lists. The files stay on this computer: nothing is sent anywhere.",
    chooseButton: "Choose files…",
    cataloguesHeading: "Catalogues",
    catalogueLoaded: (name, disks) => `${name}: ${disks === "1" ? "1 disk" : `${disks} disks`}, matched against each disk read from now on.`,
    catalogueTooBig: (name, size) => `${name} is ${size} bytes, more than the 1 GiB this page reads.`,
    readingCatalogue: (name) => `Reading the catalogue ${name}…`,
    cataloguesReady: "The catalogues are loaded: choose a disk, or drop one onto the page.",
    noMemory: "the page has no more memory for it",
    chooseFolder: "Choose a folder…",
    summaryHeading: "The disks together",
    summaryHelp: "One row for each image, as d88list --summary lists them: what quorbel cuts from the image as a file of its own, its hashes and what the catalogues say. Choose a file's name to open its page.",
    summaryColumns: ["File", "Image", "Name", "OP", "CB", "ED", "CRC32", "SHA-1", "Catalogue"],
    summaryReading: (done, total, name) => `Reading ${done} of ${total}: ${name}…`,
    summaryDone: (files) => `${files} files read: the summary is below.`,
    summaryUnreadable: "the browser could not read this file",
    summaryError: "this file cannot be listed",
    summaryNoDisks: "The folder holds no D88 file (.d88, .d77, .d68, .88d).",
    summaryUnknown: "unknown",
    summaryOpen: (name) => `Open the page of ${name}`,
    sameDataImage: (name, image) => `${name}, image ${image}`,
    fileHeading: "The file",
    cutsHeading: "What quorbel does",
    imagesHeading: "Disk images",
    mapHeading: "Map of the disk",
    mapHelp: "Each row is a cylinder, with head 0 on the left and head 1 on the right; each cell is a sector record, in stored order. Point at a cell, or Tab to the map and move with the arrow keys (Home and End go to the ends of a track), to see its record.",
    mapHint: "Point at a cell or move the focus onto it to see its record here.",
    imageChoice: "Image shown",
    rangeChoice: "Cylinders shown",
    listingHeading: "Listing and JSON",
    listingSummary: "The text listing of d88list",
    jsonLink: "Save the JSON document",
    footer: "quorbel @QUORBEL_VERSION@ · everything runs in this page, offline",
    loading: "Starting…",
    ready: "Ready: choose a file, or drop one onto the page.",
    reading: (name) => `Reading ${name}…`,
    done: (name, size) => `${name}: ${size} bytes read.`,
    empty: (name) => `${name} is empty (0 bytes): it holds no disk image, so quorbel cuts nothing.`,
    tooBig: (name, size) => `${name} is ${size} bytes, more than the 1 GiB this page reads. A D88 file of 64 images is far smaller; use quorbel on the command line for this one.`,
    notD88: (name) => `${name} does not look like a D88 file. quorbel reads it all the same, as shown below.`,
    noImage: (name) => `${name} holds no disk image: quorbel cuts nothing from it.`,
    notAFile: "What was dropped is not a file.",
    unreadable: (name, why) => `${name} cannot be read: ${why}`,
    startFailed: (why) => `The page cannot start: ${why}`,
    listingTooLong: "The listing is too long for this page: it shows the text up to there, and has no JSON facts for the verdicts' details and the map. d88list gives it whole.",
    listingFailed: "A read of the file failed while it was listed.",
    fileSummary: (size, images) => `${size} bytes, ${images === 1 ? "1 disk image" : `${images} disk images`}.`,
    cutsIntro: "From image 0, sectors R 1 to 5 on each side, as quorbel cuts them.",
    cutChoice: "Cuts of",
    cutsOfFile: (name) => `the whole file, as quorbel ${name} cuts it (image 0)`,
    cutsOfImage: (i, part) => `image ${i} as a file of its own: quorbel ${part}`,
    cutsIntroOf: (i, part) => `From image ${i} as the file of its own that d88split writes, ${part}, sectors R 1 to 5 on each side: what quorbel ${part} writes, as d88list --image ${i} says.`,
    verdicts: { complete: "complete", incomplete: "incomplete", "not written": "not written" },
    details: "Details",
    download: (name) => `Download ${name}`,
    noFileWritten: "No file is written: there is nothing to download.",
    imageColumns: ["Image", "Offset", "Name", "Media", "Disk size", "Tracks"],
    imageCount: (n) => `${n} disk images; the cuts are from image 0`,
    sameImage: (i) => `the same header as image ${i}`,
    headerUnreadable: "header could not be read",
    media: (image) => (image.mediaName ?? mediaName(image.mediaType)) + ` (0x${hex2(image.mediaType)})`,
    hashesOf: (i) => `Hashes of image ${i}`,
    copy: "Copy",
    copied: "Copied",
    copyLabel: (what, i) => `Copy the ${what} of image ${i}`,
    states: {
      good: "good", status: "CRC or other status", short: "stored short", count0: "sector count 0",
      deleted: "deleted data mark", fm: "single density (FM)",
    },
    runLegend: "read by OP, CB or ED (outlined, with its letter)",
    trackLabel: (index) => `track ${index} (C ${index >> 1}, H ${index & 1})`,
    sameTrack: (s) => `the same records as image ${s.image} track ${s.track}`,
    imageLabel: (i) => `image ${i}: `,
    imagesLabel: (first, last) => `images ${first} to ${last}: `,
    partsHeading: "Each image as a file of its own",
    partsIntro: "As d88split writes them: image N of NAME.EXT as NAME.N.EXT, its bytes exactly the image's, so that its SHA-1 is the image's below and quorbel NAME.N.EXT cuts that image.",
    partsCount: (n) => `Each of the ${n} images as a file of its own`,
    partSize: (size, name) => ` (${size} bytes; its cuts: quorbel ${name})`,
    unformatted: "unformatted",
    noRecords: "no records",
    cellDetails: (track, i, s, size, status, offset, extra) =>
      `${track}, record ${i + 1}: C H R N ${s.c} ${s.h} ${s.r} ${s.n}, ${size} bytes, status ${status}, offset ${offset}${extra}`,
    statusOk: "0x00 (good)",
    readBy: (names) => `; read by ${names}`,
    mapFormat1: "This listing has no warnings of its own yet: the map shows each record's state from its header.",
    mapEmpty: "This image has no tracks to draw.",
    mapInRanges: (records, cap) => `This image has ${records} sector records, more than the ${cap} that the map draws at once: it shows one range of cylinders at a time. Choose the range below.`,
    range: (first, last, records) => `${first === last ? `cylinder ${first}` : `cylinders ${first} to ${last}`} (${records} records)`,
    jsonName: (name) => `${name}.d88list.json`,
    looksNotD88: "does not look like a D88 file",
  },
  ja: {
    subtitle: "D88 ディスクイメージから OP、CB、ED を切り出します",
    chooseHeading: "ディスクイメージを選ぶ",
    chooseText: "D88 ファイル (.d88、.d77、.d68、.88d) を選ぶか、このページのどこかにドロップしてください。既知のディスクのカタログ (ソフトウェアリスト、XML の datafile、clrmamepro のファイル) を一緒に、または先に選ぶかドロップすると、そこに載っているディスクの名前を示します。ファイルはこのコンピュータから出ません。どこにも送信しません。",
    chooseButton: "ファイルを選ぶ…",
    cataloguesHeading: "カタログ",
    catalogueLoaded: (name, disks) => `${name}: ディスク ${disks} 枚。これから読む各ディスクと照合します。`,
    catalogueTooBig: (name, size) => `${name} は ${size} バイトで、このページで読める 1 GiB を超えています。`,
    readingCatalogue: (name) => `カタログ ${name} を読んでいます…`,
    cataloguesReady: "カタログを読み込みました。ディスクを選ぶか、ページにドロップしてください。",
    noMemory: "このページのメモリが足りません",
    chooseFolder: "フォルダを選ぶ…",
    summaryHeading: "ディスクの一覧",
    summaryHelp: "d88list --summary と同じく、ディスクイメージごとに 1 行で、そのディスクイメージを単独のファイルにしたときに quorbel が切り出すもの、ハッシュ値、カタログの記載を示します。ファイル名を選ぶと、そのファイルのページを開きます。",
    summaryColumns: ["ファイル", "番号", "名前", "OP", "CB", "ED", "CRC32", "SHA-1", "カタログ"],
    summaryReading: (done, total, name) => `${total} 個中 ${done} 個目 ${name} を読んでいます…`,
    summaryDone: (files) => `${files} 個のファイルを読みました。一覧は下のとおりです。`,
    summaryUnreadable: "ブラウザがこのファイルを読めませんでした",
    summaryError: "このファイルは一覧にできません",
    summaryNoDisks: "フォルダに D88 ファイル (.d88、.d77、.d68、.88d) がありません。",
    summaryUnknown: "不明",
    summaryOpen: (name) => `${name} のページを開く`,
    sameDataImage: (name, image) => `${name} のディスクイメージ ${image}`,
    fileHeading: "ファイル",
    cutsHeading: "quorbel の動作",
    imagesHeading: "ディスクイメージ",
    mapHeading: "ディスクのマップ",
    mapHelp: "1 行が 1 シリンダで、左がヘッド 0、右がヘッド 1 です。1 マスが 1 セクタレコードで、格納順に並びます。マスにポインタを合わせるか、Tab キーでマップに移って矢印キーで動かすと (Home と End でトラックの端へ移ります)、そのレコードの詳細を示します。",
    mapHint: "マスにポインタを合わせるか、フォーカスを移すと、そのレコードの詳細をここに示します。",
    imageChoice: "表示するディスクイメージ",
    rangeChoice: "表示するシリンダ",
    listingHeading: "一覧と JSON",
    listingSummary: "d88list のテキストの一覧",
    jsonLink: "JSON ドキュメントを保存",
    footer: "quorbel @QUORBEL_VERSION@ · 処理はすべてこのページの中で、オフラインで行います",
    loading: "準備しています…",
    ready: "準備ができました。ファイルを選ぶか、ページにドロップしてください。",
    reading: (name) => `${name} を読んでいます…`,
    done: (name, size) => `${name}: ${size} バイトを読みました。`,
    empty: (name) => `${name} は空のファイル (0 バイト) です。ディスクイメージがないので、quorbel は何も切り出しません。`,
    tooBig: (name, size) => `${name} は ${size} バイトで、このページで読める 1 GiB を超えています。64 個のディスクイメージを持つ D88 ファイルでもずっと小さいはずです。このファイルにはコマンドラインの quorbel を使ってください。`,
    notD88: (name) => `${name} は D88 ファイルではないようです。quorbel はそれでも読みます。結果は下のとおりです。`,
    noImage: (name) => `${name} にはディスクイメージがありません。quorbel は何も切り出しません。`,
    notAFile: "ドロップされたものはファイルではありません。",
    unreadable: (name, why) => `${name} を読めません: ${why}`,
    startFailed: (why) => `ページを開始できません: ${why}`,
    listingTooLong: "一覧がこのページには長すぎます。テキストは途中まで表示します。結果の詳細とマップに使う JSON の情報はありません。全体は d88list で得られます。",
    listingFailed: "一覧の作成中にファイルの読み出しに失敗しました。",
    fileSummary: (size, images) => `${size} バイト、ディスクイメージ ${images} 個。`,
    cutsIntro: "quorbel と同じく、ディスクイメージ 0 の各面のセクタ R 1 ～ 5 から、3 つの並びを切り出します。",
    cutChoice: "切り出すもの",
    cutsOfFile: (name) => `ファイル全体 (quorbel ${name} と同じく、ディスクイメージ 0 から)`,
    cutsOfImage: (i, part) => `単独のファイルにしたディスクイメージ ${i}: quorbel ${part}`,
    cutsIntroOf: (i, part) => `d88split が書き出す単独のファイル ${part} にしたディスクイメージ ${i} の、各面のセクタ R 1 ～ 5 から切り出します。quorbel ${part} が書き出すものと同じで、d88list --image ${i} の結果と一致します。`,
    verdicts: { complete: "書き出します（完全）", incomplete: "書き出します（不完全）", "not written": "書き出しません" },
    details: "詳細",
    download: (name) => `${name} をダウンロード`,
    noFileWritten: "ファイルは書き出さないため、ダウンロードするものはありません。",
    imageColumns: ["番号", "位置", "名前", "メディア", "ディスクサイズ", "トラック数"],
    imageCount: (n) => `ディスクイメージ ${n} 個 (切り出しはディスクイメージ 0 から)`,
    sameImage: (i) => `ディスクイメージ ${i} と同じヘッダ`,
    headerUnreadable: "ヘッダを読めませんでした",
    media: (image) => (image.mediaName ?? mediaName(image.mediaType)) + ` (0x${hex2(image.mediaType)})`,
    hashesOf: (i) => `ディスクイメージ ${i} のハッシュ値`,
    copy: "コピー",
    copied: "コピーしました",
    copyLabel: (what, i) => `ディスクイメージ ${i} の ${what} をコピー`,
    states: {
      good: "正常", status: "CRC エラーなどのステータス", short: "データが短い", count0: "セクタ数 0",
      deleted: "削除データマーク", fm: "単密度 (FM)",
    },
    runLegend: "OP、CB、ED が読むセクタ (太枠と文字)",
    trackLabel: (index) => `トラック ${index} (C ${index >> 1}、H ${index & 1})`,
    sameTrack: (s) => `ディスクイメージ ${s.image} のトラック ${s.track} と同じレコード`,
    imageLabel: (i) => `ディスクイメージ ${i}: `,
    imagesLabel: (first, last) => `ディスクイメージ ${first} ～ ${last}: `,
    partsHeading: "各ディスクイメージを単独のファイルに",
    partsIntro: "d88split と同じく、NAME.EXT のディスクイメージ N を NAME.N.EXT として書き出します。中身はディスクイメージのバイトそのままなので、SHA-1 は下のディスクイメージの SHA-1 と一致し、quorbel NAME.N.EXT でそのディスクイメージから切り出せます。",
    partsCount: (n) => `${n} 個のディスクイメージをそれぞれ単独のファイルに`,
    partSize: (size, name) => ` (${size} バイト。切り出しは quorbel ${name})`,
    unformatted: "未フォーマット",
    noRecords: "レコードなし",
    cellDetails: (track, i, s, size, status, offset, extra) =>
      `${track}、レコード ${i + 1}: C H R N ${s.c} ${s.h} ${s.r} ${s.n}、${size} バイト、ステータス ${status}、位置 ${offset}${extra}`,
    statusOk: "0x00 (正常)",
    readBy: (names) => `、${names} が読みます`,
    mapFormat1: "この一覧にはまだ警告の情報がありません。マップは各レコードのヘッダから状態を示します。",
    mapEmpty: "このディスクイメージには描くトラックがありません。",
    mapInRanges: (records, cap) => `このディスクイメージにはセクタレコードが ${records} 個あり、マップが一度に描く ${cap} 個を超えます。シリンダの範囲を 1 つずつ示します。範囲を下で選んでください。`,
    range: (first, last, records) => `${first === last ? `シリンダ ${first}` : `シリンダ ${first} ～ ${last}`} (${records} レコード)`,
    jsonName: (name) => `${name}.d88list.json`,
    looksNotD88: "D88 ファイルではないようです",
  },
};

function hex2(value) {
  return (value & 0xff).toString(16).toUpperCase().padStart(2, "0");
}

function mediaName(type) {
  return { 0x00: "2D", 0x10: "2DD", 0x20: "2HD", 0x30: "1D", 0x40: "1DD" }[type] ?? "?";
}

function statusName(value) {
  return kStatusPhrases[value] ? phrase(kStatusPhrases[value]) : phrase("WarnStatus", hex2(value));
}

// A name as the page shows it, the way d88list's text shows a path: each
// control character (C0, DEL and C1), each character that sets the
// direction of the text around it (U+061C, U+200E, U+200F, U+202A to U+202E,
// U+2066 to U+2069) and each line or paragraph separator (U+2028, U+2029)
// as the \xNN escapes of its UTF-8 bytes, and a backslash doubled. So no
// name reads backwards, breaks the line or passes for another.
const kEscaped = /[\u0000-\u001f\u007f-\u009f\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069\u2028\u2029\\]/g;

function shown(text) {
  return String(text).replace(kEscaped, (c) => c === "\\" ? "\\\\"
    : Array.from(new TextEncoder().encode(c), (byte) => `\\x${hex2(byte)}`).join(""));
}

function number(value) {
  return Number(value).toLocaleString(state.language === "ja" ? "ja-JP" : "en-US");
}

// ---- State and the page -------------------------------------------------------

// `image` and `range` say what the map shows, `ranges` the image's ranges of
// cylinders, `focus` the map's cell that takes the focus.
// `catalogues` is what the page says of each catalogue chosen, in order.
const state = { language: "en", result: null, image: 0, range: 0, ranges: [], cells: [], urls: [], focus: null, busy: false,
                catalogues: [], summary: null };
const $ = (id) => document.getElementById(id);

function t() {
  return words[state.language];
}

function element(tag, attributes = {}, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes)) {
    if (key === "class") node.className = value;
    else if (key === "text") node.textContent = value;
    else node.setAttribute(key, value);
  }
  for (const child of children) node.append(child);
  return node;
}

function say(text, error = false) {
  const message = $("message");
  message.textContent = text;
  message.classList.toggle("error", error);
}

function setLanguage(language) {
  state.language = language;
  document.documentElement.lang = language;
  for (const node of document.querySelectorAll("[data-t]")) {
    node.textContent = words[language][node.dataset.t];
  }
  for (const button of document.querySelectorAll("[data-lang]")) {
    button.setAttribute("aria-pressed", String(button.dataset.lang === language));
  }
  document.title = `quorbel: ${words[language].subtitle}`;
  renderCatalogues();
  renderSummary();
  // Only what is shown is drawn again: the map's range, not the whole image.
  if (state.result) {
    const before = state.result.listedIn;
    listAgain(language);
    render(state.result.listedIn !== before);
  }
  else if (module.exports) say(t().ready);
}

function revokeUrls() {
  for (const url of state.urls) URL.revokeObjectURL(url);
  state.urls = [];
}

function blobUrl(pieces, type) {
  const url = URL.createObjectURL(new Blob(pieces, { type }));
  state.urls.push(url);
  return url;
}

// Reads `file` and shows what quorbel and d88list make of it.
async function openFile(file) {
  state.busy = true;
  revokeUrls();
  state.result = null;
  $("result").hidden = true;
  say(t().reading(shown(file.name)));
  // Let the message show before the work starts.
  await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  try {
    if (file.size > kFileLimit) {
      say(t().tooBig(shown(file.name), number(file.size)), true);
      return;
    }
    await placeFile(file);
    const examined = examine(file.size, state.language);
    // The downloads are made once for the file.
    cutUrls(examined.cuts);
    // A part's download is the chosen file's own bytes, sliced, not copied:
    // the bytes the module read, and hashed.
    for (const part of examined.parts) {
      part.url = part.kind === "part" ? blobUrl([file.slice(part.offset, part.offset + part.inFile)], "application/octet-stream") : null;
    }
    state.result = {
      file, name: file.name, size: file.size, images: examined.images, cuts: examined.cuts, reads: examined.reads,
      parts: examined.parts, tail: examined.tail, cutView: null, catalogues: examined.catalogues,
      ...takeListings(examined.text, examined.json, examined.listed, state.language),
    };
    state.image = 0;
    state.range = 0;
    state.focus = null;
    render(true);
    $("result").hidden = false;
  } catch (error) {
    say(t().unreadable(shown(file.name), shown(error && error.message ? error.message : String(error))), true);
  } finally {
    state.busy = false;
  }
}

// Takes the files chosen or dropped together: the catalogues among them,
// told from disks by their content, are loaded first, then the first disk
// is read with them. Catalogues alone list the disk shown again, so that it
// is matched against them too.
async function takeFiles(list, fromFolder = false) {
  if (state.busy) return;
  const files = Array.from(list || []);
  if (fromFolder) files.sort(comparePaths);
  if (files.length === 0) {
    say(fromFolder ? t().summaryNoDisks : t().notAFile, true);
    return;
  }
  state.busy = true;
  const disks = [];
  let loaded = false;
  let failed = null;
  try {
    for (const file of files) {
      let catalogue = false;
      try {
        catalogue = file.size > 0 && file.size <= kFileLimit && await isCatalogue(file);
      } catch {
        // A file the browser cannot read is a disk whose row says so.
      }
      if (!catalogue) {
        // A folder's files are searched as d88list --summary searches one: by their D88 names.
        if (!fromFolder || isD88Name(file.name)) disks.push(file);
        continue;
      }
      say(t().readingCatalogue(shown(file.name)));
      await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
      const said = await loadCatalogue(file);
      state.catalogues.push(said);
      loaded = loaded || said.loaded;
      if (!said.loaded) failed = said;
    }
  } catch (error) {
    failed = { name: files[0].name, why: error && error.message ? error.message : String(error) };
  } finally {
    state.busy = false;
  }
  renderCatalogues();
  if (disks.length > 1 || (fromFolder && disks.length === 1)) {
    await summarize(disks);
  } else if (disks.length > 0) {
    await openFile(disks[0]);
  } else if (state.result) {
    // The catalogues were read where the disk shown was: it is placed and
    // listed again, with the catalogues that loaded.
    await openFile(state.result.file);
  } else if (fromFolder && !failed) {
    say(t().summaryNoDisks, true);
  } else if (!failed) {
    say(loaded ? t().cataloguesReady : t().ready);
  }
  // A catalogue that failed is said after the disk's own message.
  if (failed) {
    const said = failed.why ? t().unreadable(shown(failed.name), shown(failed.why)) : catalogueSaid(failed);
    const before = disks.length > 0 || state.result ? `${$("message").textContent} ` : "";
    say(before + said, true);
  }
}

// A file's path as the summary names it: inside the folder chosen, or its name.
function pathOf(file) {
  return file.webkitRelativePath || file.name;
}

// Paths in the order d88list --summary searches a folder: a folder's
// entries by the bytes of their names (UTF-8), each folder's own entries
// in its place among them.
function comparePaths(a, b) {
  const encoder = new TextEncoder();
  const p = pathOf(a).split("/").map((part) => encoder.encode(part));
  const q = pathOf(b).split("/").map((part) => encoder.encode(part));
  for (let k = 0; k < Math.min(p.length, q.length); ++k) {
    const [x, y] = [p[k], q[k]];
    for (let i = 0; i < Math.min(x.length, y.length); ++i) if (x[i] !== y[i]) return x[i] - y[i];
    if (x.length !== y.length) return x.length - y.length;
  }
  return p.length - q.length;
}

// A name that ends in .d88, .d77, .d68 or .88d, in any case.
function isD88Name(name) {
  return /\.(d88|d77|d68|88d)$/i.test(name);
}

// The summary of `disks`, as d88list --summary gives it: the module lists
// each in turn, placed where the last one was, so that the memory stays
// that of the largest; its JSON Lines become the table.
async function summarize(disks) {
  state.busy = true;
  revokeUrls();
  state.result = null;
  $("result").hidden = true;
  const e = module.exports;
  const rows = [];
  const files = new Map();
  let end = null;
  try {
    e.summaryBegin();
    for (let i = 0; i < disks.length; ++i) {
      const file = disks[i];
      const name = pathOf(file);
      files.set(name, file);
      say(t().summaryReading(number(i + 1), number(disks.length), shown(name)));
      await new Promise((resolve) => setTimeout(resolve, 0));
      let placed = file.size <= kFileLimit;
      if (placed) {
        try {
          await placeFile(file, name);
        } catch {
          placed = false;
        }
      }
      const lines = collect(() => placed ? e.summaryFile(module.fileAt, file.size) : (nameFile(name), e.summaryUnreadable()),
                            4 * 1024 * 1024);
      const text = new TextDecoder().decode(lines.json.out);
      for (const line of text.split("\n")) {
        if (line === "") continue;
        const row = JSON.parse(line);
        row.unreadable = !placed;
        rows.push(row);
      }
    }
    const { json } = collect(() => e.summaryEnd(), 16 * 1024 * 1024);
    end = JSON.parse(new TextDecoder().decode(json.out));
  } finally {
    state.busy = false;
  }
  state.summary = { rows, end, files, catalogues: { count: e.catalogueCount(), disks: e.catalogueDisks() } };
  renderSummary();
  say(t().summaryDone(number(disks.length)), end.errors > 0);
}

// Tells the module a file's name alone, for a file that could not be placed.
function nameFile(name) {
  const buffer = memoryBytes().subarray(module.exports.nameBuffer(),
                                        module.exports.nameBuffer() + module.exports.nameCapacity() - 1);
  const { written } = new TextEncoder().encodeInto(name, buffer);
  buffer[written] = 0;
}

// The catalogue column: the deciding match, else the first conflict, else unknown.
function summaryCatalogue(said) {
  if (!said) return "";
  if (said.matches.length > 0) return catalogueEntryText(said.matches[0], false, false);
  if (said.conflicts.length > 0) return catalogueEntryText(said.conflicts[0], true);
  return t().summaryUnknown;
}

function renderSummary() {
  const summary = state.summary;
  const box = $("summary-box");
  box.hidden = !summary;
  if (!summary) return;
  const w = t();
  const { end } = summary;
  const oneImage = end.images === 1;
  const oneFile = end.files === 1;
  const counts = phrase(oneImage && oneFile ? "CollectionCountsOne" : oneImage ? "CollectionCountsOneImage"
    : oneFile ? "CollectionCountsOneFile" : "CollectionCounts", end.images, end.files, end.identified, end.unknown, end.conflicts) +
    (end.errors > 0 ? phrase("CollectionErrors", end.errors) : "") + phrase("SentenceEnd");
  $("summary-counts").textContent = counts;
  const table = element("table", { class: "summary" });
  const head = element("tr");
  for (const column of w.summaryColumns) head.append(element("th", { scope: "col", text: column }));
  table.append(element("thead", {}, head));
  const body = element("tbody");
  for (const row of summary.rows) {
    const tr = element("tr", { "data-kind": row.kind });
    const file = summary.files.get(row.file);
    const open = element("button", { type: "button", class: "link", text: shown(row.file), "aria-label": w.summaryOpen(shown(row.file)) });
    open.addEventListener("click", async () => {
      if (state.busy || !file) return;
      await openFile(file);
      $("result").scrollIntoView();
    });
    tr.append(element("td", {}, open));
    if (row.kind === "error") {
      tr.append(element("td", { colspan: String(w.summaryColumns.length - 1), class: "error",
                                text: row.unreadable ? w.summaryUnreadable : w.summaryError }));
    } else {
      tr.append(element("td", { text: String(row.image) }), element("td", { text: shown(row.name) }));
      for (const cut of ["OP", "CB", "ED"]) {
        tr.append(element("td", { "data-verdict": row.cuts[cut].replace(" ", "-"), text: w.verdicts[row.cuts[cut]] }));
      }
      tr.append(element("td", {}, element("code", { text: row.crc32 ?? "" })),
                element("td", {}, element("code", { text: row.sha1 ?? "" })),
                element("td", { text: summaryCatalogue(row.catalogue) }));
    }
    body.append(tr);
  }
  table.append(body);
  $("summary-table").replaceChildren(table);
  const groups = $("summary-groups");
  groups.replaceChildren();
  for (const group of end.sameData) {
    groups.append(element("li", { text: `${phrase("CollectionSameData")} ` +
      group.map((member) => w.sameDataImage(shown(member.file), member.image)).join(phrase("ListJoin")) }));
  }
}

// What the page says of a catalogue chosen, in its language.
function catalogueSaid(said) {
  if (said.loaded) return t().catalogueLoaded(shown(said.name), number(said.disks));
  if (said.tooBig) return t().catalogueTooBig(shown(said.name), number(said.size));
  return said.error[state.language];
}

function renderCatalogues() {
  const box = $("catalogue-box");
  const list = $("catalogues");
  list.replaceChildren();
  box.hidden = state.catalogues.length === 0;
  for (const said of state.catalogues) {
    list.append(element("li", { class: said.loaded ? "loaded" : "error", text: catalogueSaid(said) }));
  }
}

// A catalogue's entry as d88list's text says it: "catalogue: "TITLE", disk
// PART (PART ID), in LIST", with a conflict and a bad dump said.
function catalogueEntryText(entry, conflict, labelled = true) {
  let text = labelled || conflict ? phrase(conflict ? "CatalogueConflictLabel" : "CatalogueLabel") : "";
  text += phrase("CatalogueTitle", shown(entry.description ?? entry.entry ?? ""));
  if (entry.part !== null) {
    text += phrase("CataloguePart", shown(entry.part));
    if (entry.partId !== null) text += phrase("CataloguePartId", shown(entry.partId));
  } else if (entry.rom !== null) {
    text += phrase("CatalogueRom", shown(entry.rom));
  }
  if (entry.catalogue !== null) text += phrase("CatalogueIn", shown(entry.catalogue));
  if (conflict) text += phrase("CatalogueConflict");
  if (entry.status === "baddump") text += phrase("CatalogueBadDump");
  if (entry.status === "nodump") text += phrase("CatalogueNoDump");
  return text + phrase("SentenceEnd");
}

// The lines of what the catalogues say of an image or of the whole file,
// each [kind, text]; none where they were not consulted. `counts` are the
// catalogues and their disks, for the line of no match.
function catalogueLines(said, counts) {
  if (!said) return [];
  const lines = [...said.matches.map((entry) => ["match", catalogueEntryText(entry, false)]),
                 ...said.conflicts.map((entry) => ["conflict", catalogueEntryText(entry, true)])];
  if (said.leftOut > 0) {
    lines.push(["left-out", phrase("CatalogueLabel") + phrase("CatalogueLeftOut", said.leftOut) + phrase("SentenceEnd")]);
  } else if (lines.length === 0) {
    lines.push(["none", phrase("CatalogueLabel") + phrase("CatalogueNone") + " (" +
      phrase(counts.count === 1 ? "CountCatalogue" : "CountCatalogues", counts.count) + phrase("ListJoin") +
      phrase(counts.disks === 1 ? "CountDisk" : "CountDisks", counts.disks) + ")" + phrase("SentenceEnd")]);
  }
  return lines;
}

function catalogueList(said, counts, prefix = "") {
  const list = element("ul", { class: "catalogue" });
  for (const [kind, text] of catalogueLines(said, counts)) {
    list.append(element("li", { "data-kind": kind, text: prefix + text }));
  }
  return list;
}

// The listings as the result holds them: the facts parsed from the JSON, its
// download, and the text; the raw bytes are let go.
function takeListings(text, json, listed, language) {
  let facts = null;
  let jsonUrl = null;
  if (!json.over) {
    const decoded = new TextDecoder().decode(json.out);
    jsonUrl = blobUrl([json.out], "application/json");
    release(json.out);
    facts = normalize(JSON.parse(decoded));
  }
  const listing = new TextDecoder().decode(text.out);
  release(text.out);
  return { facts, jsonUrl, listing, textOver: text.over, jsonOver: json.over, listed, listedIn: language };
}

// The file's listings again, in `language`, where they were made in another:
// the module says every sentence of the facts, so a language switch asks it
// anew. The cuts and the image hashes are kept.
function listAgain(language) {
  const r = state.result;
  if (r.cutView && r.cutView.listedIn !== language) {
    r.cutView.facts = imageFacts(r.cutView.image, language);
    r.cutView.listedIn = language;
  }
  if (r.listedIn === language) return;
  const e = module.exports;
  const { result, text, json } = collect(() => e.listFile(languageNumber(language)), outputLimit(r.size));
  if (r.jsonUrl !== null) {
    URL.revokeObjectURL(r.jsonUrl);
    state.urls = state.urls.filter((url) => url !== r.jsonUrl);
  }
  Object.assign(r, takeListings(text, json, result, language));
}

// The facts of image `image` as a file of its own, as d88list --image N
// --json gives them, in `language`; null where the listing is too long for
// the page or the image cannot be listed.
function imageFacts(image, language) {
  const e = module.exports;
  const { result, text, json } = collect(() => e.listImage(languageNumber(language), image), outputLimit(state.result.size));
  // The page shows the whole file's text listing, not this one.
  release(text.out);
  if (json.over || result < 0) {
    release(json.out);
    return null;
  }
  const facts = normalize(JSON.parse(new TextDecoder().decode(json.out)));
  release(json.out);
  return facts;
}

// Shows the cuts of image `image` as a file of its own, or of the whole
// file for -1; the map shows that image, with the runs of those cuts.
function chooseCuts(image) {
  const r = state.result;
  if (r.cutView) {
    const old = new Set(r.cutView.cuts.map((cut) => cut.url).filter((url) => url !== null));
    for (const url of old) URL.revokeObjectURL(url);
    state.urls = state.urls.filter((url) => !old.has(url));
    r.cutView = null;
  }
  if (image >= 0) {
    const cuts = runCuts(image);
    if (cuts !== null) {
      cutUrls(cuts);
      r.cutView = { image, cuts, facts: imageFacts(image, state.language), listedIn: state.language };
    }
  }
  state.image = r.cutView ? image : 0;
  state.range = 0;
  state.focus = null;
  renderCuts();
  renderMap();
}

// The cuts shown: of the whole file, or of the image chosen as a file of its own.
function cutsShown() {
  const r = state.result;
  if (r.cutView) return { ...r.cutView, part: r.parts[r.cutView.image] };
  return { image: -1, cuts: r.cuts, facts: r.facts, listedIn: r.listedIn, part: null };
}

// Renders the result in the page's language; `fresh` for a file just
// listed, whose text listing is put in place.
function render(fresh) {
  const r = state.result;
  const facts = r.facts;
  const messages = [];
  const name = shown(r.name);
  let trouble = false;
  if (r.size === 0) {
    messages.push(t().empty(name));
  } else if (facts && facts.looksLikeD88 === false) {
    messages.push(t().notD88(name));
    trouble = true;
  } else if (r.images <= 0) {
    messages.push(t().noImage(name));
    trouble = true;
  } else {
    messages.push(t().done(name, number(r.size)));
  }
  if (r.textOver || r.jsonOver) {
    messages.push(t().listingTooLong);
    trouble = true;
  }
  if (r.listed === 0) {
    messages.push(t().listingFailed);
    trouble = true;
  }
  say(messages.join(" "), trouble);

  $("file-summary").textContent = t().fileSummary(number(r.size), Math.max(r.images, 0));
  const remarks = $("file-remarks");
  remarks.replaceChildren();
  if (facts) {
    // An image that the file's end cuts short, in the page's language.
    for (const image of facts.images.filter((candidate) => candidate.cutShort)) {
      const said = phrase("FileCutShort", number(image.bytesInFile), number(image.diskSize));
      remarks.append(element("li", { class: "cut-short", text: facts.images.length > 1 ? t().imageLabel(image.index) + said : said }));
    }
    // d88list's remarks in the listing's language; its messages are English.
    for (const remark of facts.remarks) remarks.append(element("li", { text: remark, lang: r.listedIn }));
    for (const error of facts.errors) remarks.append(element("li", { text: error, lang: "en" }));
  }
  const whole = $("file-catalogue");
  whole.replaceChildren();
  if (facts && facts.catalogue) whole.append(catalogueList(facts.catalogue, r.catalogues, phrase("WholeFile")));
  renderCuts();
  renderImages();
  renderMap();
  if (fresh) {
    $("listing").textContent = r.listing;
    $("listing").lang = r.listedIn;
  }
  const link = $("json-link");
  link.hidden = r.jsonUrl === null;
  if (r.jsonUrl !== null) {
    link.href = r.jsonUrl;
    link.setAttribute("download", t().jsonName(r.name));
  }
}

function cutFacts(name) {
  const facts = cutsShown().facts;
  return facts ? facts.cuts.find((cut) => cut.output === name) ?? null : null;
}

// The sector record at which `stop` happened, from image 0's track of the
// cuts shown: the first of its ID, as the lookup finds it; null when the
// facts hold none.
function stopRecord(stop) {
  const image = cutsShown().facts.images[0];
  const track = image && image.tracks.find((candidate) => candidate.index === stop.track);
  if (!track) return null;
  const [c, h, r, n] = stop.sector;
  return track.sectors.find((s) => s.c === c && s.h === h && s.r === r && s.n === n) ?? null;
}

// The sector ID and track of a cut or a stop, as d88list says it.
function sectorAt(track, [c, h, r, n]) {
  return phrase("SectorOfTrack", c, h, r, n, track);
}

// Why a cut's run stopped, as d88list says it; `copied` is the bytes of the
// stopping sector that the run placed.
function stopReason(cut, copied) {
  const stop = cut.stop;
  const record = stopRecord(stop);
  switch (stop.reason) {
    case "no image": return phrase("StopNoImage");
    case "no track": return phrase("StopNoTrack", stop.track);
    case "no sector": return phrase("StopNoSector");
    case "count 0": return phrase("StopCountZero");
    case "short sector": return phrase("StopShortSector", record ? record.dataSize : copied, 1024);
    case "file end":
      return record && copied > 0 ? phrase("StopFileEndInside", copied, Math.min(record.dataSize, 1024))
                                  : phrase("StopFileEndBefore");
    case "read error": return phrase("StopReadError");
    default: return stop.reason;
  }
}

// The clauses of a cut's verdict, each a phrase of the table.
function verdictDetail(cut) {
  const parts = [];
  const at = sectorAt(cut.track, cut.first);
  // The bytes of the stopping sector that the run placed after its whole ones.
  const copied = cut.bytesFromDisk - 1024 * cut.sectorsRead;
  const why = cut.stop ? stopReason(cut, copied) : "";
  const stopAt = cut.stop && cut.stop.reason !== "no image" ? sectorAt(cut.stop.track, cut.stop.sector) : null;
  if (cut.refusal === "input file") return [phrase("InputFile", cut.output)];
  if (!cut.written) return [stopAt ? phrase("StopAt", stopAt, why) : why];
  parts.push(phrase(cut.stop ? "ReadSome" : "ReadAll", cut.sectorsRead, cut.sectorsWanted, at));
  if (cut.stop) {
    parts.push(phrase("CutStopped", stopAt, why));
    if (copied > 0) parts.push(phrase("CutStopBytes", 1024 * cut.sectorsRead, cut.bytesFromDisk - 1));
  }
  if (cut.filler.length > 0) {
    parts.push(cut.filler.map((part, i) =>
      phrase(i === 0 ? "FillerFirst" : "FillerNext", part.from, part.to) +
      (part.source === null ? phrase("FillerZero") : phrase("FillerLeftBy", part.source))).join(""));
  }
  return parts;
}

// The clauses joined as one sentence.
function sentence(parts) {
  return parts.length === 0 ? "" : parts.join(phrase("ClauseJoin")) + phrase("SentenceEnd");
}

// A warning of a cut, in the page's language, as d88list words it.
function warningText(warning) {
  if (warning.kind === "layout") return phrase("WarningLabel") + warning.text + phrase("SentenceEnd");
  const parts = [];
  if (warning.status) parts.push(statusName(warning.status));
  if (warning.deleted === 0x10) parts.push(phrase("WarnDeletedMark"));
  else if (warning.deleted) parts.push(phrase("WarnDeletedOther", hex2(warning.deleted)));
  if (warning.density === 0x40) parts.push(phrase("WarnFm"));
  else if (warning.density) parts.push(phrase("WarnDensityOther", hex2(warning.density)));
  if (warning.status) parts.push(phrase("WarnMayBeWrong"));
  if (warning.foundIn) {
    parts.push(warning.foundIn.image !== 0 ? phrase("WarnFoundInImageTrack", warning.foundIn.image, warning.foundIn.track)
                                           : phrase("WarnFoundInTrack", warning.foundIn.track));
  }
  if (warning.pastImageEnd) parts.push(phrase("WarnPastImageEnd"));
  const [c, h, r, n] = warning.sector;
  return phrase("WarningLabel") + phrase("Sector", c, h, r, n) + ": " + parts.join(phrase("ListJoin")) + phrase("SentenceEnd");
}

// The layout hint of a cut whose first sector is missing.
function layoutHint(l) {
  const range = l.lastR !== l.firstR ? `${l.firstR}-${l.lastR}` : `${l.firstR}`;
  return phrase(l.sectorsPerTrack === 1 ? "HintLayoutOne" : "HintLayout", l.sectorsPerTrack, 128 << l.n, l.n, range, 1024, 3) +
    phrase("SentenceEnd");
}

function renderCuts() {
  const r = state.result;
  const w = t();
  const list = $("cuts");
  list.replaceChildren();
  const view = cutsShown();
  // The choice of what is cut, for a chain: the whole file, as quorbel cuts
  // it, or any image that d88split writes, as quorbel cuts its file.
  const choice = $("cut-choice");
  choice.replaceChildren(element("option", { value: "-1", text: w.cutsOfFile(shown(r.name)) }));
  for (const part of r.parts.filter((candidate) => candidate.kind === "part")) {
    choice.append(element("option", { value: String(part.image), text: w.cutsOfImage(part.image, shown(part.name)) }));
  }
  choice.value = String(view.image);
  $("cut-choice-row").hidden = r.parts.length < 2;
  $("cuts-intro").textContent = view.part ? w.cutsIntroOf(view.image, shown(view.part.name)) : w.cutsIntro;
  // d88list's summary line, in its own words, above the boxes.
  const summary = $("cuts-summary");
  const said = view.facts && view.facts.summary;
  summary.hidden = !said;
  summary.textContent = said || "";
  summary.lang = view.listedIn;
  const image0 = view.facts && view.facts.images[0];
  for (const cut of view.cuts) {
    const facts = cutFacts(cut.name);
    const written = cut.action === 0;
    // The verdict as d88list decides it; from quorbel's action alone where the facts have none.
    const verdict = facts && facts.verdict ? facts.verdict : written ? null : "not written";
    const word = verdict ? w.verdicts[verdict] : phrase("Written");
    const item = element("li", { class: written ? "written" : "not-written", "data-cut": cut.name });
    if (verdict) item.dataset.verdict = verdict.replace(" ", "-");
    const head = element("p", {}, element("span", { class: "name", text: cut.name }), ": ",
                         element("strong", { text: word }));
    if (facts && facts.verdictText) head.append(`: ${facts.verdictText}`);
    item.append(head);
    if (facts) {
      // The technical detail folds away under the plain sentence.
      const more = element("details", { class: "detail" }, element("summary", { text: w.details }));
      const detail = sentence(verdictDetail(facts));
      if (detail) more.append(element("p", { class: "detail", text: detail }));
      if (!written && facts.stop && facts.stop.reason === "no sector" && image0 && image0.layout) {
        more.append(element("p", { class: "detail", text: layoutHint(image0.layout) }));
      }
      item.append(more);
      for (const warning of facts.warnings || []) {
        item.append(element("p", { class: "warning", text: warningText(warning) }));
      }
    } else if (cut.action === 2) {
      item.append(element("p", { class: "detail", text: phrase("CutReadError") + phrase("SentenceEnd") }));
    }
    if (written) {
      const link = element("a", { download: cut.name, href: cut.url,
                                  text: w.download(cut.name) });
      item.append(element("p", {}, link));
    } else {
      item.append(element("p", { class: "note", text: w.noFileWritten }));
    }
    list.append(item);
  }
}

// Each image of a chain as d88split writes it: a download of its own D88
// file, with the warning of an image cut short, or why it is not written;
// then the bytes after the last image. The images that repeat one earlier
// image in a row are one line, as d88split says them.
function renderParts(box) {
  const r = state.result;
  const w = t();
  if (r.parts.length < 2) return;
  const list = element("ul", { id: "parts", class: "parts" });
  for (let k = 0; k < r.parts.length; ++k) {
    const part = r.parts[k];
    const item = element("li", { "data-part": String(part.image), "data-kind": part.kind.replace(" ", "-") });
    if (part.kind === "part") {
      item.append(w.imageLabel(part.image), element("a", { download: part.name, href: part.url, text: w.download(part.name) }),
                  w.partSize(number(part.inFile), shown(part.name)));
      if (part.inFile < part.extent) {
        item.append(element("p", { class: "warning", text: phrase("PartCutShort", number(part.inFile), number(part.extent)) }));
      }
    } else if (part.kind === "repeat") {
      let last = k;
      while (last + 1 < r.parts.length && r.parts[last + 1].kind === "repeat" && r.parts[last + 1].sameAs === part.sameAs) ++last;
      item.append(last === k ? w.imageLabel(part.image) + phrase("PartRepeat", part.sameAs)
                             : w.imagesLabel(part.image, last) + phrase("PartRepeats", part.sameAs));
      if (last > k) item.dataset.last = String(last);
      k = last;
    } else {
      const reason = { "zero header": "PartZeroHeader", "header gone": "PartHeaderGone", "read error": "PartReadError" }[part.kind];
      item.append(w.imageLabel(part.image) + phrase(reason));
    }
    list.append(item);
  }
  if (r.tail >= 0) {
    list.append(element("li", { "data-kind": "tail", text: phrase("PartTail", r.tail, r.size - 1, number(r.size - r.tail)) }));
  }
  const intro = element("p", { class: "note", text: w.partsIntro });
  const heading = element("h3", { text: w.partsHeading });
  // A long chain folds away behind its count, as its table does.
  if (r.parts.length > 8) {
    box.append(element("details", { class: "parts-box" }, element("summary", { text: w.partsCount(r.parts.length) }), intro, list));
  } else {
    box.append(element("div", { class: "parts-box" }, heading, intro, list));
  }
}

function renderImages() {
  const r = state.result;
  const w = t();
  const box = $("images");
  box.replaceChildren();
  const facts = r.facts;
  // The parts are d88split's, whatever the listing holds.
  if (!facts || facts.images.length === 0) {
    renderParts(box);
    return;
  }
  const table = element("table");
  const head = element("tr");
  for (const column of w.imageColumns) head.append(element("th", { scope: "col", text: column }));
  table.append(element("thead", {}, head));
  const body = element("tbody");
  for (const image of facts.images) {
    const row = element("tr");
    const cells = [String(image.index), number(image.offset)];
    if (image.sameAs !== null) {
      cells.push(w.sameImage(image.sameAs), "", "", "");
    } else if (image.error) {
      cells.push(w.headerUnreadable, "", "", "");
    } else {
      cells.push(shown(image.name ?? ""), w.media(image), number(image.diskSize), String(image.tracks.length));
    }
    for (const cell of cells) row.append(element("td", { text: cell }));
    body.append(row);
  }
  table.append(body);
  // A long chain folds away behind its count; a few images show at once.
  if (facts.images.length > 8) {
    box.append(element("details", {}, element("summary", { text: w.imageCount(facts.images.length) }), table));
  } else {
    box.append(table);
  }
  renderParts(box);
  for (const image of facts.images) {
    const hashes = [["HashCrc32", image.crc32], ["HashMd5", image.md5], ["HashSha1", image.sha1], ["HashDataSha1", image.dataSha1]]
      .filter(([, value]) => typeof value === "string").map(([name, value]) => [phrase(name), value]);
    if (hashes.length === 0) continue;
    const group = element("div", { class: "hashes" }, element("h3", { text: w.hashesOf(image.index) }));
    for (const [what, value] of hashes) {
      const code = element("code", { text: value });
      const button = element("button", { type: "button", text: w.copy, "aria-label": w.copyLabel(what, image.index) });
      button.addEventListener("click", () => copyText(value, button));
      group.append(element("div", { class: "hash" }, element("span", { text: `${what}:` }), code, button));
    }
    if (image.catalogue) group.append(catalogueList(image.catalogue, r.catalogues));
    box.append(group);
  }
}

async function copyText(text, button) {
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    const area = element("textarea");
    area.value = text;
    document.body.append(area);
    area.select();
    document.execCommand("copy");
    area.remove();
  }
  button.textContent = t().copied;
  setTimeout(() => { button.textContent = t().copy; }, 1500);
}

// ---- The map ------------------------------------------------------------------

const kStates = ["status", "short", "count0", "deleted", "fm", "good"];
const kMarks = { good: "·", status: "×", short: "½", count0: "0", deleted: "D", fm: "F" };

// The record's state, the most severe of its marks first, as d88list's map
// shows it: a status, then short (a record that the file's end cuts among
// them), count 0, deleted, FM.
function recordState(s) {
  if (s.status !== 0) return "status";
  if (s.bytesInFile !== undefined || s.dataSize < 128 << Math.min(s.n, 7)) return "short";
  if (s.sectorCount === 0) return "count0";
  if (s.deleted !== 0) return "deleted";
  if (s.density === 0x40) return "fm";
  return "good";
}

// The sectors that each cut's run reads, as "track/c/h/r/n" keys: from its
// first sector, R counting up to 5, then R 1 of the next side; as many as it
// read, and the sector it stopped at.
function runSectors(facts) {
  const read = new Map();
  for (const cut of facts.cuts) {
    if (!cut.first) continue;
    let track = cut.track;
    let [c, h, r] = cut.first;
    const n = cut.first[3];
    const count = Math.min(cut.sectorsWanted, cut.sectorsRead + (cut.stop ? 1 : 0));
    for (let i = 0; i < count; ++i) {
      const key = `${track}/${c}/${h}/${r}/${n}`;
      if (!read.has(key)) read.set(key, []);
      read.get(key).push(cut.output);
      if (++r > 5) {
        r = 1;
        ++track;
        c = track >> 1;
        h = track & 1;
      }
    }
  }
  return read;
}

// The most cells that the map draws at once. An image with more is drawn
// one range of whole cylinders at a time, which the user chooses: the page's
// elements, its memory and the time of a language switch stay bounded
// whatever the tracks hold. A cylinder holds at most two tracks of the
// listing's 1024 records, so it always fits in a range.
const kMapCells = 8192;

// Whether a track is drawn as cells, or as a note (or, absent, nothing) in their place.
function drawsCells(track) {
  return !track.absent && !track.sameAs && !track.unformatted && !track.beyondFile && track.sectors.length > 0;
}

// The image's cylinders in order, each with its tracks and the cells they draw.
function cylindersOf(image) {
  const byNumber = new Map();
  for (const track of image.tracks) {
    const c = track.index >> 1;
    if (!byNumber.has(c)) byNumber.set(c, { c, tracks: [], cells: 0 });
    const cylinder = byNumber.get(c);
    cylinder.tracks.push(track);
    if (drawsCells(track)) cylinder.cells += track.sectors.length;
  }
  return [...byNumber.values()].sort((p, q) => p.c - q.c);
}

// Consecutive cylinders in ranges of at most kMapCells cells: one range for
// an image that fits.
function mapRanges(cylinders) {
  const ranges = [];
  let range = null;
  for (const cylinder of cylinders) {
    if (!range || range.cells + cylinder.cells > kMapCells) {
      range = { cylinders: [], cells: 0 };
      ranges.push(range);
    }
    range.cylinders.push(cylinder);
    range.cells += cylinder.cells;
  }
  return ranges;
}

function rangeText(range) {
  const first = range.cylinders[0].c;
  const last = range.cylinders[range.cylinders.length - 1].c;
  return t().range(first, last, number(range.cells));
}

// The legend, the image and range choices, then the map of the range shown.
function renderMap() {
  const facts = state.result.facts;
  const w = t();
  const legend = $("legend");
  legend.replaceChildren();
  for (const name of kStates) {
    legend.append(element("li", {}, element("span", { class: "swatch", "data-state": name, text: kMarks[name] }), w.states[name]));
  }
  legend.append(element("li", {}, element("span", { class: "swatch run", text: "O" }), w.runLegend));
  const choice = $("image-choice");
  choice.replaceChildren();
  const row = $("image-choice-row");
  const image = facts ? facts.images[state.image] : null;
  state.ranges = image && image.tracks && image.tracks.length > 0 ? mapRanges(cylindersOf(image)) : [];
  if (state.range >= state.ranges.length) state.range = 0;
  const ranged = state.ranges.length > 1;
  const rangeChoice = $("range-choice");
  rangeChoice.replaceChildren();
  $("range-choice-row").hidden = !ranged;
  const note = $("map-ranges-note");
  note.hidden = !ranged;
  if (ranged) {
    const cells = state.ranges.reduce((sum, range) => sum + range.cells, 0);
    note.textContent = w.mapInRanges(number(cells), number(kMapCells));
    state.ranges.forEach((range, i) => rangeChoice.append(element("option", { value: String(i), text: rangeText(range) })));
    rangeChoice.value = String(state.range);
  }
  row.hidden = true;
  if (facts) {
    const drawable = facts.images.filter((candidate) => candidate.sameAs === null && !candidate.error);
    row.hidden = drawable.length < 2;
    for (const candidate of drawable) {
      choice.append(element("option", { value: String(candidate.index), text: `${candidate.index}: ${shown(candidate.name ?? "")}` }));
    }
    choice.value = String(state.image);
  }
  drawRange();
}

// The map of the range shown, in place of the last one.
function drawRange() {
  const facts = state.result.facts;
  const w = t();
  const box = $("map");
  box.replaceChildren();
  state.cells = [];
  $("cell-details").textContent = w.mapHint;
  if (!facts) return;
  const image = facts.images[state.image];
  if (state.ranges.length === 0) {
    box.append(element("p", { class: "note", text: w.mapEmpty }));
    return;
  }
  const range = state.ranges[state.range];
  const label = `${w.mapHeading}: ${image.index}` + (state.ranges.length > 1 ? `, ${rangeText(range)}` : "");
  // The runs of the cuts shown, on the image they are cut from.
  const view = cutsShown();
  const runs = state.image === Math.max(view.image, 0) && view.facts ? runSectors(view.facts) : new Map();
  box.append(drawMap(image, range.cylinders, runs, label));
}

// One row per cylinder of `cylinders`, head 0 then head 1 beside it; each
// track's records in stored order, wrapped inside its side's block. The
// block holds as many cells a line as the image's longest track has, as far
// as the width allows (the styles), so that every range of one image has
// the same columns. An absent track is an empty side. The browser lays out
// and paints a cylinder's row only while it is near the view (the styles'
// content-visibility), so the rows scrolled away cost little.
function drawMap(image, cylinders, runs, label) {
  const w = t();
  let longest = 1;
  for (const track of image.tracks) longest = Math.max(longest, track.sectors.length);
  // The cells a line that the width allows at the smallest cell, for the
  // height that a row keeps while it is not laid out; the map has no width
  // of its own yet while the result is hidden, for a file just read.
  const width = $("map").clientWidth || document.documentElement.clientWidth;
  const fit = Math.max(1, Math.floor((width - 48) / (2 * 16)));
  const columns = Math.min(longest, fit);
  const root = element("div", { class: "grid", role: "group", "aria-label": label, style: `--columns: ${longest}` });
  root.append(element("div", { class: "row head", "aria-hidden": "true" }, element("span"),
                      element("span", { text: "H 0" }), element("span", { text: "H 1" })));
  for (const { c, tracks } of cylinders) {
    const row = element("div", { class: "row" }, element("span", { class: "label", text: String(c) }));
    const sides = [element("div", { class: "side" }), element("div", { class: "side" })];
    let lines = 1;
    for (const track of tracks) {
      const side = sides[track.index & 1];
      if (track.absent) {
        side.dataset.absent = "true";
        side.title = `${w.trackLabel(track.index)}: ${phrase("TrackAbsent")}`;
        continue;
      }
      if (!drawsCells(track)) {
        if (track.beyondFile) side.dataset.beyondFile = "true";
        side.append(element("span", { class: "note",
          text: track.sameAs ? w.sameTrack(track.sameAs) : track.unformatted ? w.unformatted
            : track.beyondFile ? phrase("MapBeyondFile") : w.noRecords }));
        continue;
      }
      const cells = track.sectors.map((sector, i) => {
        const stateName = recordState(sector);
        const readers = runs.get(`${track.index}/${sector.c}/${sector.h}/${sector.r}/${sector.n}`) ?? [];
        const cell = element("span", { class: readers.length ? "cell run" : "cell", "data-state": stateName,
                                      "data-track": track.index, "data-record": i, tabindex: "-1", role: "img",
                                      "aria-label": cellText(track, i, sector, readers) }, kMarks[stateName]);
        if (readers.length) cell.prepend(element("b", { text: readers.map((name) => name[0]).join("") }));
        return cell;
      });
      // How the track ends, where that is worth a word, with its last record.
      const end = track.end && kTrackEndPhrases[track.end];
      const lastCell = cells[cells.length - 1];
      if (end) lastCell.setAttribute("aria-label", lastCell.getAttribute("aria-label") + phrase("ClauseJoin") + phrase(end));
      side.append(...cells);
      state.cells.push({ track, cells });
      lines = Math.max(lines, Math.ceil(cells.length / columns));
    }
    // The height a row keeps while it is not laid out.
    row.style.setProperty("--lines", lines);
    row.append(...sides);
    root.append(row);
  }
  // The focus point stays where it was when the same range is drawn again
  // (a language switch); else it starts at the first cell.
  const focus = state.focus;
  const kept = focus && state.cells[focus.row] && state.cells[focus.row].cells[focus.column];
  state.focus = kept ? focus : state.cells.length ? { row: 0, column: 0 } : null;
  if (state.focus) state.cells[state.focus.row].cells[state.focus.column].setAttribute("tabindex", "0");
  root.addEventListener("keydown", moveFocus);
  root.addEventListener("focusin", (event) => showCell(event.target.closest(".cell")));
  root.addEventListener("mouseover", (event) => {
    const cell = event.target.closest(".cell");
    if (!cell) return;
    for (const node of root.querySelectorAll(".hovered")) node.classList.remove("hovered");
    cell.classList.add("hovered");
    showCell(cell);
  });
  return root;
}

function cellText(track, i, sector, readers) {
  const w = t();
  const status = sector.status === 0 ? w.statusOk : statusName(sector.status);
  const marks = [];
  const stateName = recordState(sector);
  if (sector.bytesInFile !== undefined) marks.push(phrase("RecordCutByFileEnd", sector.bytesInFile, sector.dataSize));
  else if (stateName !== "good" && stateName !== "status") marks.push(w.states[stateName]);
  const extra = (marks.length ? ` (${marks.join(", ")})` : "") + (readers.length ? w.readBy(readers.join(", ")) : "");
  // Sizes and offsets as d88list prints them, to be found again in its listing.
  return w.cellDetails(w.trackLabel(track.index), i, sector, sector.dataSize, status, sector.offset, extra);
}

function showCell(cell) {
  if (!cell) return;
  $("cell-details").textContent = cell.getAttribute("aria-label");
}

// One focus point: the arrows move it along a track and on to the next or
// previous one (Right, Left), to the same side of the next or previous
// cylinder (Down, Up); Home and End go to a track's ends.
function moveFocus(event) {
  if (!state.focus || !state.cells.length) return;
  let { row, column } = state.focus;
  const rows = state.cells;
  const last = (r) => rows[r].cells.length - 1;
  // The next row in `step` direction with the same head, else the nearest row.
  const sameSide = (step) => {
    const head = rows[row].track.index & 1;
    for (let r = row + step; r >= 0 && r < rows.length; r += step) {
      if ((rows[r].track.index & 1) === head) return r;
    }
    return Math.min(Math.max(row + step, 0), rows.length - 1);
  };
  switch (event.key) {
    case "ArrowRight":
      if (column < last(row)) ++column;
      else if (row + 1 < rows.length) { ++row; column = 0; }
      break;
    case "ArrowLeft":
      if (column > 0) --column;
      else if (row > 0) { --row; column = last(row); }
      break;
    case "ArrowDown": row = sameSide(1); column = Math.min(column, last(row)); break;
    case "ArrowUp": row = sameSide(-1); column = Math.min(column, last(row)); break;
    case "Home": column = 0; break;
    case "End": column = last(row); break;
    default: return;
  }
  event.preventDefault();
  rows[state.focus.row].cells[state.focus.column].setAttribute("tabindex", "-1");
  const target = rows[row].cells[column];
  target.setAttribute("tabindex", "0");
  state.focus = { row, column };
  target.focus();
}

// ---- Start --------------------------------------------------------------------

function start() {
  const preferred = (navigator.languages && navigator.languages[0]) || navigator.language || "en";
  setLanguage(preferred.toLowerCase().startsWith("ja") ? "ja" : "en");
  say(t().loading);
  for (const button of document.querySelectorAll("[data-lang]")) {
    button.addEventListener("click", () => setLanguage(button.dataset.lang));
  }
  $("file").addEventListener("change", (event) => {
    const files = Array.from(event.target.files || []);
    event.target.value = "";
    if (files.length > 0) takeFiles(files);
  });
  $("folder").addEventListener("change", (event) => {
    const files = Array.from(event.target.files || []);
    event.target.value = "";
    takeFiles(files, true);
  });
  $("image-choice").addEventListener("change", (event) => {
    state.image = Number(event.target.value);
    state.range = 0;
    state.focus = null;
    renderMap();
  });
  $("cut-choice").addEventListener("change", (event) => chooseCuts(Number(event.target.value)));
  $("range-choice").addEventListener("change", (event) => {
    state.range = Number(event.target.value);
    state.focus = null;
    drawRange();
  });
  let depth = 0;
  document.addEventListener("dragenter", (event) => {
    event.preventDefault();
    if (++depth === 1) document.body.classList.add("dragging");
  });
  document.addEventListener("dragleave", () => {
    if (--depth <= 0) { depth = 0; document.body.classList.remove("dragging"); }
  });
  document.addEventListener("dragover", (event) => event.preventDefault());
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    depth = 0;
    document.body.classList.remove("dragging");
    takeFiles(event.dataTransfer && event.dataTransfer.files);
  });
  loadModule().then(() => say(t().ready), (error) => say(t().startFailed(error.message), true));
}

start();
