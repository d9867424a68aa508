// The same load bench_rooms puts on strikefeed-rooms, on the Colyseus relay room: ROOMS rooms of PLAYERS
// clients, each sending its pose RATE times a second, every other client of its room receiving it.
//   node client.js PORT ROOMS PLAYERS RATE WARMUP_S SECONDS
// Prints "measuring" when the measured window opens and one JSON line of totals when it closes.
const { Client } = require("colyseus.js");

const [port, rooms, players, rate, warmup, seconds] = process.argv.slice(2).map(Number);
const endpoint = `ws://127.0.0.1:${port}`;
let received = 0;
let bytes = 0;
let sent = 0;
let counting = false;

async function joinAll() {
  const joined = [];
  for (let r = 0; r < rooms; ++r) {
    const first = await new Client(endpoint).create("relay");
    joined.push(first);
    for (let p = 1; p < players; ++p) joined.push(await new Client(endpoint).joinById(first.roomId));
  }
  for (const room of joined) {
    room.onMessage("t", () => { if (counting) ++received; });
    // The socket's own message sizes: the downstream bandwidth as the network carries it.
    const ws = room.connection.transport.ws;
    if (ws) ws.addEventListener("message", (event) => {
      if (counting) bytes += event.data.byteLength || event.data.length || 0;
    });
  }
  return joined;
}

joinAll().then((joined) => {
  let tick = 0;
  const pose = new Array(8).fill(0);
  const timer = setInterval(() => {
    ++tick;
    joined.forEach((room, i) => {
      pose[0] = i;
      pose[1] = Math.sin(tick / 10) * 10;
      pose[3] = Math.cos(tick / 10) * 10;
      room.send("t", pose);
      if (counting) ++sent;
    });
  }, 1000 / rate);
  setTimeout(() => { counting = true; console.log("measuring"); }, warmup * 1000);
  setTimeout(() => {
    counting = false;
    clearInterval(timer);
    console.log(JSON.stringify({ received, bytes, sent, clients: joined.length, seconds }));
    joined.forEach((room) => room.leave());
    setTimeout(() => process.exit(0), 300);
  }, (warmup + seconds) * 1000);
}).catch((error) => { console.error(error); process.exit(1); });
