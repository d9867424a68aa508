// A Colyseus relay room: each message a client sends goes to every other client in its room, which is
// the work strikefeed-rooms does for streamed transforms. bench_rooms runs it beside strikefeed-rooms.
//   node server.js PORT        (prints "colyseus listening on 127.0.0.1:PORT" once it listens)
const { Server, Room } = require("colyseus");
const { WebSocketTransport } = require("@colyseus/ws-transport");

class Relay extends Room {
  onCreate() {
    this.maxClients = 16;
    this.onMessage("t", (client, message) => this.broadcast("t", message, { except: client }));
  }
}

const port = Number(process.argv[2] || 2567);
const server = new Server({ transport: new WebSocketTransport() });
server.define("relay", Relay);
server.listen(port, "127.0.0.1").then(() => console.log(`colyseus listening on 127.0.0.1:${port}`));
