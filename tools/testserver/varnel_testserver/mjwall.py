"""The wall of a hand, kept the way the client rebuilds it from the table
record: 144 places, the front end running up from the start place, the back
end eating one stack at a time backwards (start-2, start-1, start-4,
start-3 ...), passing over the place of the turned-up joker tile."""

import random

TILES = 144


def back_place(start, skip, counter):
    """(place, next counter) of the next back-end tile for a counter value."""
    place = (start + counter % 2 - 2 * (counter // 2) - 2) % TILES
    if place == skip:
        return (place + 1) % TILES, counter + 2
    return place, counter + 1


def parse_stack(text):
    """A stacked wall for tests, "TAKE:TILE,TILE,...;TAKE:...": the tiles
    the front end gives at the TAKE-th take (0 the first) and those after it.
    The deal takes 13 rounds of one tile a chair in turn from the dealer,
    then the dealer's fourteenth; the draws follow. Returns {take: tile}."""
    stack = {}
    for group in filter(None, text.split(";")):
        take, tiles = group.split(":")
        for i, tile in enumerate(int(t) for t in tiles.split(",")):
            stack[int(take) + i] = tile
    return stack


class Wall:
    def __init__(self, seed, jokers=True, stack=None):
        rng = random.Random(seed)
        self.tiles = list(range(TILES))
        rng.shuffle(self.tiles)  # self.tiles[place] is the tile at a wall place
        self.start = rng.randrange(0, TILES, 2)
        # A stacked wall: each tile swapped into the front place of its take.
        for take, tile in sorted((stack or {}).items()):
            place, there = (self.start + take) % TILES, self.tiles.index(tile)
            self.tiles[place], self.tiles[there] = tile, self.tiles[place]
        self.front = self.start
        self.front_taken = 0
        self.counter = 0  # the back end's counter
        self.back_taken = 0
        self.taken = set()
        self.joker_place = -1
        self.joker_tile = -1
        if jokers:
            # The joker is turned up in the third stack from the back end.
            self.joker_place = (self.start - 6) % TILES
            self.joker_tile = self.tiles[self.joker_place]
            self.taken.add(self.joker_place)

    def left(self):
        return TILES - len(self.taken)

    def take_front(self):
        """(tile, place), or None when the wall is used up."""
        if self.left() == 0:
            return None
        while self.front in self.taken:
            self.front = (self.front + 1) % TILES
        place = self.front
        self.front = (self.front + 1) % TILES
        self.front_taken += 1
        self.taken.add(place)
        return self.tiles[place], place

    def take_back(self):
        if self.left() == 0:
            return None
        for _ in range(2 * TILES):
            place, self.counter = back_place(self.start, self.joker_place, self.counter)
            self.back_taken = self.counter
            if place not in self.taken:
                self.taken.add(place)
                return self.tiles[place], place
        return None

    def in_use(self):
        """The places still holding a tile, as the client marks them."""
        return [p for p in range(TILES) if p not in self.taken or p == self.joker_place]
