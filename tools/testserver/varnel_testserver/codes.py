"""Every code the game server speaks at a mahjong table, named once: the
requests it takes, the replies it gives and the notifications it sends.
The transport's test codes are transport.py's own. Other modules use these
names and never the numbers."""

# ---- the framework's requests (a client's) -------------------------------
ENTER_GAME = 200110
VERSION_CHECK = 201001
STATS = 201020
LEAVE = 201120
REQUEST_LEAVE = 201125
GAME_RUNNING = 201130
RESYNC = 201140
READY = 201160
REQUEST_201180 = 201180
CALL = 201200
CHAT = 201210
CHAT2 = 201211

# ---- the framework's replies ----------------------------------------------
DONE = 10
FAILED = 1010
ENTERED = 200500
RUNNING = 210030
LEAVE_AFTER_WAIT = 210085   # +0 the seconds to wait first
LEAVE_REFUSED = 210086

# ---- the framework's notifications ----------------------------------------
STARTED = READY             # the started record, 16 bytes: a player pressed start
CALLED = CALL               # a call: the caller at +0, the called at +16
CHAT_LINE = CHAT            # a player's chat: his id at +0, the text at +48
SEAT_EMPTIED = 211010       # +0 user, +4 chair, +28 table: he left the table
SEAT_FILLED = 211011        # one 136-byte player entry: he sits in its chair
LOOKER_LEFT = 211020        # +0 the onlooker who left
SCORE_LIST = 211030         # +0 n, then n 52-byte entries
SYSTEM_RECORD = 211200      # +0 user, +8 kind (2 a text, 8 a player's line), +36 the text

# ---- the mahjong requests ---------------------------------------------------
LOOK_ON_ASK = 221050
LOOK_ON_ANSWER = 221052
DISCARD = 221080
DRAW = 229000
PASS = 229005
PENG_CLAIM = 229010
GANG_CLAIM = 229015
CHI_CLAIM = 229020
PENG_EXEC = 229025
CHI_EXEC = 229030
GANG_EXEC = 229045
CONCEALED_GANG_EXEC = 229047
ADDED_GANG_EXEC = 229049
FLOWER = 229060
WIN = 229080
BACK_AT_TABLE = 229500
EXIT_REQUEST = 400006
EXIT_ANSWER = 400007

# ---- the mahjong replies ----------------------------------------------------
PENDING = 210050            # a meld or a win that must wait: someone may still win
NO_TILE = 229101            # the wall is used up: the hand is drawn
DISCARD_REFUSED = 229450

# ---- the mahjong notifications ----------------------------------------------
NEW_HAND = 211040           # the 932-byte table record of a hand
HAND_RESULT = 211080        # the 1676-byte round record and its player entries
LOOK_ON_ASKED = LOOK_ON_ASK  # +0 the onlooker who asks to see the tiles
LOOK_ON_ANSWERED = 221160   # +12 chair watched, +16 onlooker, +20 1 allowed
DISCARDED = 221170
DEALT = 221200
DRAWN = 229160
COUNTDOWN_END = 229165
PENG_CLAIMED = 229170
CHI_CLAIMED = 229175
GANG_CLAIMED = 229180
PENG_PLACED = 229185
CHI_PLACED = 229190
GANG_PLACED = 229195        # a kong on a discard
CONCEALED_GANG_PLACED = 229197
ADDED_GANG_PLACED = 229199
FLOWER_SHOWN = 229210
LEFT_OR_BACK = BACK_AT_TABLE  # +12 chair, +16 kind (below)
EXIT_ASKED = EXIT_REQUEST
EXIT_ANSWERED = EXIT_ANSWER

# Kinds of LEFT_OR_BACK.
BACK, LEFT, FOLLOWED_DEALER = 1, 2, 6

# The claim options that another player's discard gives (the claim flags of
# DISCARDED and GANG_CLAIMED) and the kinds of a kong request.
PENG, GANG, CHI, HU, PASS_FLAG = 1, 2, 4, 8, 32
GANG_ON_DISCARD, GANG_ADDED = 1, 2
# Kinds of a win request.
WIN_ON_DISCARD, WIN_ON_DRAW, WIN_ROBBING = 1, 2, 4

# The notifications of the hand itself: what a client's table model is made
# of, counted in the players' views (mjplay's SEEN lines). The framework's
# notices (seats, chat, records, scores) come between them and change no
# table.
HAND_CODES = frozenset((NEW_HAND, HAND_RESULT, DISCARDED, DEALT, DRAWN, COUNTDOWN_END, PENG_CLAIMED, CHI_CLAIMED,
                        GANG_CLAIMED, PENG_PLACED, CHI_PLACED, GANG_PLACED, CONCEALED_GANG_PLACED,
                        ADDED_GANG_PLACED, FLOWER_SHOWN, LEFT_OR_BACK))
