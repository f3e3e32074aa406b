#!/usr/bin/python3
"""Writes the seed inputs of the fuzz targets: make_seeds.py FOLDER.

FOLDER/<target>/ gets valid inputs for each target, made with the test
server's own wire encoder and the lobby stand-in's records (independent of
the client's code), with the key of tests/fuzz/FuzzKey.h. A target without
seeds here starts from an empty corpus.
"""
import importlib.machinery
import importlib.util
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools", "testserver"))
from varnel_testserver import wire  # noqa: E402

KEY = bytes([0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF])


def load_lobby():
    path = os.path.join(ROOT, "tools", "lobby")
    loader = importlib.machinery.SourceFileLoader("varnel_lobby", path)
    spec = importlib.util.spec_from_loader("varnel_lobby", loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


def write(folder, target, name, data):
    d = os.path.join(folder, target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def joined(encoded, msg_id=7, max_piece=wire.MAX_PIECE):
    pieces = wire.split_pieces(encoded, max_piece)
    return struct.pack("<4I", 3, msg_id, 1, 9) + b"".join(wire.u32(len(p)) + p for p in pieces)


def frames(encoded, msg_id, ftype=1, max_piece=wire.MAX_PIECE):
    pieces = wire.split_pieces(encoded, max_piece)
    return b"".join(wire.frame(ftype, msg_id, msg_id, i + 1, i + 1 == len(pieces), False, p)
                    for i, p in enumerate(pieces))


def main():
    folder = sys.argv[1]
    lobby = load_lobby()
    body = bytes(range(256)) * 3
    for cipher in (False, True):
        for compress in (False, True):
            mode = (1 if cipher else 0) | (2 if compress else 0) | 4
            enc = wire.encode(211030, body, KEY, cipher, compress)
            write(folder, "message", "m%d" % mode, bytes([mode]) + joined(enc, max_piece=700))
    write(folder, "message", "frames", bytes([1]) + frames(wire.encode(5, b"abc", KEY), 4))
    stream = frames(wire.encode(211011, body, KEY), 1, max_piece=500) + frames(wire.encode(201210, b"hi", KEY), 2)
    write(folder, "socket", "two-messages", stream)
    write(folder, "socket", "reply", frames(wire.encode(201001, b"", KEY), 1, ftype=2))

    port = bytes([0x69, 0x87])
    proxy = {
        "socks4": bytes([0, 4]) + bytes([0, 90, 0, 0, 0, 0, 0, 0]),
        "socks5": bytes([2, 3]) + bytes([5, 0]) + bytes([5, 0, 0, 1, 1, 2, 3, 4, 0, 80]),
        "socks5-auth": bytes([0x12, 1]) + bytes([5, 2, 1, 0, 5, 0, 0, 3, 4]) + b"host" + port,
        "http": bytes([3, 7]) + b"HTTP/1.1 200 Connection established\r\nVia: x\r\n\r\nGAME",
    }
    for name, data in proxy.items():
        write(folder, "proxy", name, data)

    table = {"table": 5, "players": [{"user": 1001, "chair": 2, "table": 5, "name": "我"},
                                     {"user": 1002, "chair": 0, "table": 5, "name": "东家"}],
             "onlookers": [{"user": 3003, "chair": 2, "table": 5, "name": "看客"}],
             "level_titles": ["新手", "高手"]}
    header = struct.Struct("<IIIIQQII")
    payload = lobby.encipher(KEY, lobby.table_payload(table))
    write(folder, "lobby", "table", header.pack(1, 1, 7, 0x4A, 7, 0, 1, len(payload)) + payload)
    player = lobby.encipher(KEY, lobby.player_record(table["players"][0]))
    write(folder, "lobby", "player", header.pack(1, 2, 7, 0x4A, 7, 0, 4, len(player)) + player)
    write(folder, "lobby", "reply", header.pack(3, 5, 0, 0, 0, 0, 0, 8) + struct.pack("<Q", 1))

    write(folder, "ini", "game", "[GameSet]\r\n  Volume  =   7  \r\nName=\"q\"\r\n; c\r\n[SKIN]\r\nColor=0x1F\r\n"
          "[PROXY]\r\nHost=127.0.0.1\r\n".encode("gbk"))
    write(folder, "ini", "cr", b"[GameSet]\rVolume=1\r[A]\rx=2\r")
    write(folder, "ini", "keys", b"[Keys]\r\nServer=000102030405060708090a0b0c0d0e0f\r\n"
          b"Lobby=ffeeddccbbaa99887766554433221100\r\nWhitelist=0123456789abcdef0123456789abcdef\r\n")

    scripts = {
        "loops": "脚本开始 t(a, b); 变量 s = 0; 从 (i = 0; i < 3; i = i + 1) { 当 (s < 10) { s = s + a * (-b); "
                 "如果 (s > 5) { 跳出; } } } 传出 s; 脚本结束;",
        "calls": "脚本开始 s(x); 等待(10); 传出 x; 脚本结束; 脚本开始 t(); 并行; s(1); y = s(2); "
                 "匹配 y; 标记 2; 记录(y); 返回; 匹配完毕; 脚本结束;",
        "entities": "脚本开始 e(); 移动实体(1, 10, 20); 显示实体(1); 变量 t = \"a;b\"; 脚本结束;",
    }
    for name, text in scripts.items():
        write(folder, "script", name, text.encode("gb18030"))

    # Box width - 1, height - 1, pen x + 16 and y + 16 (also the caption's
    # margins + 4, mod 9), the caption's fixed size, then the text.
    markup = {
        "chat": bytes([40, 20, 16, 16, 0]) + "<color=255>张三<rgb=0,0,255;>说：<size=16>你好<break>abc</size>".encode("gbk"),
        "margins": bytes([59, 19, 16, 16, 0]) + "<rowspace=-12>a<leftmargin=99><break>a".encode("gbk"),
        "caption": bytes([0, 4, 1, 1, 4]) + b">>",  # wider than its 1 x 5 box
        "wide": bytes([60, 40, 20, 20, 0]) + "<pitch=2><bold>一二三四</bold><italic;underline>x<script:go>".encode("gbk"),
    }
    for name, data in markup.items():
        write(folder, "markup", name, data)

    # Chat lines as the chat writers make them.
    chat = {
        "line": b" <c=255>name<> says <s=400,f=x,e=ulbip,l=http://a.example/>link<z=12>\r\n",
        "odd": b"<xs=1,c=a<<>>z=1234<",
        "gbk": "<c=255>张三<> 说：你好<z=3>".encode("gbk"),
    }
    for name, data in chat.items():
        write(folder, "chat", name, data)

    # The mahjong notifications: a deal of 13 tiles, a leave request whose
    # reason has no end.
    write(folder, "mjnotify", "deal", struct.pack("<16i", 0, 2, 13, *range(0, 52, 4)))
    write(folder, "mjnotify", "reason", bytes(16) + b"r" * 70)

    # The table sent again: chair byte, then a game data area with a hand
    # running, chair 1's pung and chair 2's concealed kong, counts and the
    # own tiles, and two flowers of chair 0.
    area = bytearray(5096)
    struct.pack_into("<2i", area, 52, 1, 0x101)
    struct.pack_into("<4i", area, 1200, 0, 1, 0, 0)
    struct.pack_into("<7i", area, 1200 + 16 + 112, 0, 40, 49, 58, -1, 0, 0)
    struct.pack_into("<4i", area, 1200 + 4 * 464, 0, 0, 1, 0)
    struct.pack_into("<7i", area, 1200 + 4 * 464 + 16 + 224, 2, 108, 115, 122, 129, 0, 0)
    struct.pack_into("<3i", area, 4228, 136, 140, -1)
    struct.pack_into("<4i", area, 4852, 13, 11, 10, 13)
    struct.pack_into("<14i", area, 4868, *range(0, 52, 4), -1)
    write(folder, "mjresync", "melds", bytes([0]) + bytes(area))
    write(folder, "mjresync", "onlooker", bytes([6]) + bytes(area[:4900]))

    # The HTML panes' whitelist file: two records under a zero key.
    from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
    enc = Cipher(algorithms.AES(bytes(16)), modes.ECB()).encryptor()
    names = b"".join(n.ljust(64, b"\0") for n in (b"allowed.com", b"127.0.0.1"))
    write(folder, "allowedlist", "two", bytes(16) + enc.update(names) + enc.finalize())

    # The mahjong replies: a draw reply and a short one.
    write(folder, "mjreply", "draw", bytes([1, 1, 0, 0]) + struct.pack("<4I", 0, 42, 17, 8))
    write(folder, "mjreply", "short", bytes([1, 3, 0, 0, 0xFF, 0xFF]))

    # The framework's notifications: the first byte picks the code (the
    # order of NotifyBodiesFuzz.cpp's table), the body follows.
    notify = {
        "scores": bytes([0]) + struct.pack("<i", 2) + (bytes(16) + struct.pack("<5i", 1001, 0, 250, 90, 3)
                                                       + "高手".encode("gbk").ljust(16, b"\0")) * 2,
        "silver": bytes([3]) + struct.pack("<i", 1002),
        "rounds": bytes([7]) + struct.pack("<4i", 1001, 0, 0, 16),
        "hours": bytes([9]) + struct.pack("<3i", 0, 0, 2) + bytes(16) + struct.pack("<8i", 800, 1400, 0, 0, 0, 0, 0, 0)
                 + struct.pack("<8i", 1200, 1730, 0, 0, 0, 0, 0, 0),
        "text": bytes([10]) + bytes(8) + "服务器维护".encode("gbk") + b"\0",
        "link": bytes([11]) + bytes(32) + "本局结束|http://www.varnel.example/score".encode("gbk") + b"\0",
        "seat": bytes([12]) + struct.pack("<5i", 1003, 0, 0, 5, 3) + bytes(116),
        "lookon": bytes([13]) + struct.pack("<2i", 3003, 2) + bytes(20) + struct.pack("<i", 5),
        "random": bytes([14]) + struct.pack("<3i", 5, 0, 1) + bytes(52) + struct.pack("<5i", 1001, 0, 0, 5, 1)
                  + bytes(116) + struct.pack("<4i", 0, 2, 13, 1),
    }
    for name, data in notify.items():
        write(folder, "notify", name, data)

    # A skin.ini as the skins have them, and one naming pictures outside.
    skin = ("[SKIN]\r\nName=翡翠绿\r\n[BitmapResource]\r\nSplitterVerBK=SplitterVerBK.bmp\r\n"
            "DlgBarBK=DlgBarBK.bmp\r\nDlgBarBKLeftWidth=12\r\n[JPGResource]\r\nDlgBarBK=DlgBarBK.bmp\r\n"
            "[DLGBAR]\r\nAdvertLeft=3\r\nBTNWidth=60\r\n[SPLITTER]\r\nVerWidth=5\r\nHorHeight=5\r\n"
            "[FRAMECOLOR]\r\nLeftIn=20 52 36\r\nLeftOut=46 96 70\r\nRightIn=120 180 140\r\n"
            "RightOut=255 255 255\r\n[SkinFrame]\r\nColor=46 96 70\r\n")
    write(folder, "skinini", "skin", skin.encode("gbk"))
    write(folder, "skinini", "escape", b"[BitmapResource]\nDialogBK=../../etc/passwd\nDlgBarBK=/etc/x\n"
          b"[JPGResource]\nx=a/../../b\n[SKIN]\nName=" + b"\xb0" * 300 + b"\n")

    # Menu templates: the player list's menu and a nested one.
    def menu(items):
        out = bytearray(4)
        for flags, ident, text in items:
            out += struct.pack("<H", flags)
            if not flags & 0x10:
                out += struct.pack("<H", ident)
            out += text.encode("utf-16-le") + b"\0\0"
        return bytes(out)
    write(folder, "menu", "players", menu([(0x90, 0, "玩家"), (0, 1900, "玩家"), (0, 0, ""), (0, 1901, "详细信息"),
                                           (0, 0, ""), (0, 1902, "级别"), (0x80, 1905, "呼叫玩家")]))
    write(folder, "menu", "nested", menu([(0x10, 0, "a"), (0x90, 0, "b"), (0x88, 7, "c"), (0x80, 8, "d"),
                                          (0x81, 9, "\U0001F600")]))

    for name, data in game_sequences().items():
        write(folder, "gameseq", name, data)
    for name, data in pane_sequences().items():
        write(folder, "paneseq", name, data)


# ---- the sequence targets (GameSequenceFuzz.cpp, PaneSequenceFuzz.cpp) -------
# Their input is a list of steps; a body's fields take one byte each (a value
# from the field's range, its offset from the range's start), a tile two (a
# way, 255 for the id in the second byte, 4 * place for a place of the own
# hand), a raw word four. These write the steps of whole hands.

TABLE_CODES = [211040, 221200, 229160, 221170, 229160, 221170, 229165, 229170, 229175, 229180, 229185, 229190,
               229195, 229197, 229199, 229210, 211080, 229500, 221160, 201160, 211300, 221050, 211400, 211000]


def tile(t):
    return bytes([255, t])


def own(place):
    return bytes([4 * place])


def notify(code, *fields):
    return bytes([0, TABLE_CODES.index(code)]) + b"".join(fields)


def new_hand(dealer, turn, start, step, discard_s=15, claim_s=8, extra_s=2, drawn=False):
    # Stakes, dealer, turn, options, discard seconds, four dice, deal start,
    # joker place and faces, back taken, front, claim and extra seconds; then
    # the flag bits (a hand runs), the dealer's extra tile and the own list.
    fields = bytes([0, 2, dealer, turn, 0, discard_s, 3, 4, 0, 0, 20, 40]) + tile(100) + tile(101) + tile(102) \
        + bytes([0, 60, claim_s, extra_s])
    return notify(211040, bytes([0]), fields, bytes([3 if drawn else 1, 1, 1 if dealer == 2 else 0, start, step]))


def deal(chair, n, start, step):
    return notify(221200, bytes([chair, 0, n - 13, start, step]))


def drawn(chair, t, place):
    return notify(229160, bytes([chair]), tile(t), bytes([place, 0]))


def discarded(chair, t, flags=(0, 0, 0, 0)):
    return notify(221170, bytes([chair, *flags]), t, bytes([0]))


def meld(code, melder, giver, tiles, kind=0, replacement=(255, 0), place=0):
    return notify(code, bytes([melder, giver]), *tiles, bytes([kind]), bytes(replacement), bytes([place, 0]))


def next_timer(n=1):
    return bytes([9]) * n


def advance(ms):
    return bytes([7, ms // 10 - 1])


def click(place):
    return bytes([10, place])


def button(which):  # 0-4 碰 杠 吃 胡 过, 5 start, 6 look-on, 7 sort, 8 trustee
    return bytes([12, which])


def answer(result=0, t=(255, 50), place=70, options=0):
    # 0: accepted with code 10; the tile a draw brings.
    return bytes([14, result]) + bytes(t) + bytes([place, options])


def hand_result(winner, tile_id):
    # Four entries; flags, count, dealer, next base, discarder, winner, the
    # winning tile, three more; each chair's figures, 台 and end tiles; each
    # entry's chair, one fan item and the total.
    out = bytes([4]) + bytes(4) + bytes([4, 2, 2, 0, winner]) + tile(tile_id) + bytes([0, 0, 0])
    for chair in range(4):
        out += bytes([60, 40, 55, 45, 1 if chair == winner else 0, 13, chair * 7, 3])
    for chair in range(4):
        out += bytes([chair, 5, 2, 20])
    return bytes([0, TABLE_CODES.index(211080)]) + out + bytes([0])


def game_sequences():
    seqs = {}
    # The own player deals, discards, the next player draws and discards a
    # tile he may pung, he does, a kong, a flower, the hand ends.
    s = bytes([0])
    s += button(5) + new_hand(2, 2, 0, 1) + advance(2560) + advance(2560) + deal(2, 14, 0, 1) + advance(2000)
    s += click(3) + drawn(1, 200, 60) + discarded(1, tile(9), (0, 0, 1 | 0x20, 0))
    s += answer() + button(0) + advance(500) + click(5)
    s += drawn(0, 200, 61) + discarded(0, tile(10)) + drawn(3, 200, 62) + discarded(3, tile(20), (0, 0, 2 | 0x20, 0))
    s += button(4) + drawn(2, 40, 63) + next_timer(3)
    s += meld(229185, 3, 2, [tile(4), tile(5), tile(6), tile(7)]) + notify(229210, bytes([0]), tile(136), tile(30),
                                                                        bytes([64, 0, 0, 0]))
    s += hand_result(2, 40) + bytes([15, 10])
    seqs["hand"] = s
    # Another dealer; the own turn runs out three times and trustee mode plays.
    s = bytes([8])
    s += new_hand(0, 0, 30, 5) + advance(2560) + advance(2560) + deal(2, 13, 30, 5) + advance(2000)
    for i in range(3):
        s += drawn(0, 200, 70 + i) + discarded(0, tile(11 + i)) + drawn(3, 200, 80 + i) + discarded(3, tile(21 + i))
        s += answer(t=(255, 90 + i), place=90 + i) + next_timer(20)
    s += button(8) + next_timer(10) + bytes([15, 200, 100, 0, 100, 0])
    seqs["trustee"] = s
    # The player before the own one (chair 3) lets his count-down run out,
    # drawn and not drawn: the client plays for him.
    s = bytes([0]) + new_hand(3, 3, 12, 7, claim_s=3, drawn=True) + advance(2560) * 2 + deal(2, 13, 12, 7)
    s += advance(2000) + next_timer(25) + discarded(3, tile(44)) + next_timer(15)
    s += notify(229500, bytes([3, 2, 0])) + drawn(3, 200, 30) + next_timer(25)
    seqs["absent"] = s
    # An onlooker, and a player who comes back to a hand in progress.
    seqs["onlooker"] = bytes([7]) + button(6) + new_hand(1, 1, 7, 7) + advance(2560) * 3 + drawn(2, 200, 5) + \
        discarded(2, tile(3)) + notify(221160, bytes([2, 4, 1, 0]))
    back = bytes([6]) + bytes([0]) + bytes([0, 2, 2, 2, 0, 15, 3, 4, 0, 0, 20, 40]) + tile(100) + tile(101) + tile(102) + \
        bytes([0, 60, 8, 2]) + bytes([1, 1, 1, 3, 5])
    seqs["return"] = back + click(0) + drawn(3, 200, 9) + discarded(3, tile(33), (0, 0, 4 | 0x20, 0)) + button(2) + \
        click(1) + click(2) + next_timer(5)
    return seqs


PANE_CODES = [211011, 211011, 211010, 211030, 201210, 211200, 201200, 211025, 211020, 211110, 211130, 211132, 211134,
              211136, 211137, 211138, 211410, 211028, 211000, 201160, 211040, 211080, 211300, 211400, 221050, 221160,
              400006, 400007, 221170]
USERS = [1001, 2000, 2001, 2003, 3003]


def pane_notify(code, body):
    return bytes([0, PANE_CODES.index(code)]) + body


def seat(user, chair, avatar=0, text=5):
    # User, table, chair, avatar, silver, level, score, name.
    return bytes([USERS.index(user), 0, chair, avatar, 100, 1, 200, text])


def pane_sequences():
    stage, pump = bytes([6]), bytes([7, 3])
    seqs = {}
    # The seats' notices straight after the enter reply, then the panes.
    s = bytes([0]) + stage
    s += pane_notify(211011, seat(2000, 0)) + pane_notify(211011, seat(2001, 1)) + pane_notify(211011, seat(2003, 3))
    s += stage + pane_notify(201210, bytes([USERS.index(2000), 0, 0])) + stage + pump
    s += pane_notify(211030, bytes([2, 1, 10, 50, 10, 20, 1, 0, 2, 10, 60, 10, 30, 2, 1]))
    s += pane_notify(201160, bytes([0, 2, 0])) + pane_notify(211040, bytes(28)) + pump
    s += pane_notify(211010, bytes([USERS.index(2001), 1, 0, 0])) + pump
    seqs["seats"] = s
    # Everything before any pane is set up; a lobby table record of two
    # seats; the table-ending notice answered.
    s = bytes([8])
    s += pane_notify(211011, seat(2003, 3)) + pane_notify(211200, bytes([USERS.index(2003), 0, 0, 1])) + stage
    s += bytes([5, 0, 2, 0]) + bytes([1, 5, 0, 100]) + bytes([2, 5, 1, 100]) + bytes([0]) + pump
    s += stage + stage + pane_notify(211110, bytes([USERS.index(2001), 0])) + pump + bytes([10, 0]) + pump
    seqs["early"] = s
    return seqs


if __name__ == "__main__":
    main()
