"""Hand simulator for the trustee: plays seeded hands by the test server's
rules (its wall, deal, claims and robots in chairs 1-3) with chair 0 played
by one of three policies, and reports how often chair 0 wins and how often
it holds a ready hand when the wall runs out.

Policies:
  auto     the product's trustee with its automatic player (mjsim-trustee)
  default  the mahjong layer's default trustee step (mjsim-trustee)
  random   random discards; wins are taken, every other claim passed

Opponents:
  robots   the test server's own robots
  passive  chairs 1-3 discard what they draw and never claim or win, so the
           measure is the policy's alone and most walls run out

With --check it plays every policy against both kinds of opponent, prints
the table and fails unless the automatic player beats the other two by a
clear margin and a replay of the same seeds gives the same hands.
"""

import argparse
import os
import random
import subprocess
import sys
from concurrent.futures import ProcessPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tools", "testserver"))

from varnel_testserver import mjrules  # noqa: E402
from varnel_testserver.mjhand import CHI, GANG, HU, PASS, PENG, Hand  # noqa: E402

ME = 0
POLICY_CODES = {"auto": 0, "default": 1}
# The client's meld kinds: 1 pung, 2 kong, 3 chow.
MELD_KIND = {PENG: 1, GANG: 2, CHI: 3, 0: 2}
# One representative id per face, for the ready-hand test.
FACES = sorted({mjrules.face(t): t for t in range(136)}.values())


class PassiveHand(Hand):
    """A hand whose robots only draw and throw the drawn tile away."""

    def robot_claim(self, chair):
        return ("pass",)

    def run_robots(self, limit=1000):
        notes = []
        for _ in range(limit):
            if self.phase == "claim":
                robot = next((c for c in sorted(self.waiting) if c in self.robots), None)
                if robot is None:
                    break
                notes += self.answer(robot, ("pass",))
            elif self.phase == "rob":
                robot = next((c for c in sorted(self.waiting) if c in self.robots), None)
                if robot is None:
                    break
                notes += self.rob_answer(robot, ("pass",))
            elif self.turn in self.robots and self.phase == "draw":
                code, _reply, more = self.draw(self.turn)
                notes += more
                if code != 10:
                    continue
                for t in [t for t in self.concealed[self.turn] if mjrules.is_flower(t)]:
                    notes += self.flower(self.turn, t)[2]
            elif self.turn in self.robots and self.phase == "discard":
                hand = self.concealed[self.turn]
                notes += self.discard(self.turn, self.drawn if self.drawn in hand else hand[-1])
            else:
                break
        return notes


class Trustee:
    """The real trustee code behind a pipe: one state line in, one move out."""

    def __init__(self, program):
        self.proc = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def move(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        return self.proc.stdout.readline().split()

    def close(self):
        self.proc.stdin.close()
        self.proc.wait(timeout=10)


def own_kong_offered(hand, just_punged):
    """Whether 杠 is offered in chair 0's own turn: a face held four times
    among the standing and punged tiles, one of them standing, no joker
    face, and not only the face punged in this very turn."""
    jf = mjrules.joker_faces(hand.jokers)
    tiles = list(hand.concealed[ME])
    for kind, meld in hand.melds[ME]:
        if kind == PENG:
            tiles += meld
    faces = {mjrules.face(t) for t in hand.concealed[ME]}
    four = [f for f in faces if f not in jf and f < 40 and sum(1 for t in tiles if mjrules.face(t) == f) == 4]
    if just_punged is not None and four == [mjrules.face(just_punged)]:
        return False
    return bool(four)


def state_line(policy, hand, offered, own_turn):
    """The table as chair 0 sees it, in the trustee program's format."""
    concealed = list(hand.concealed[ME])
    must_discard = own_turn and hand.phase == "discard"
    if must_discard and hand.drawn in concealed:
        concealed.remove(hand.drawn)
        ids = [hand.drawn] + concealed
    elif must_discard:
        ids = [concealed[-1]] + concealed[:-1]
    else:
        ids = [-1] + concealed
    words = [POLICY_CODES[policy], offered, 1 if own_turn else 0, hand.jokers[0] if hand.jokers else -1]
    words += [len(ids)] + ids
    for chair in range(4):
        discards = hand.discards.get(chair, [])
        melds = hand.melds.get(chair, [])
        words += [len(discards)] + discards + [len(melds)]
        for kind, meld in melds:
            words += [MELD_KIND[kind], len(meld)] + meld
    return " ".join(map(str, words))


def random_move(rng, hand, offered, own_turn):
    if offered & HU:
        return ["hu"]
    if not own_turn:
        return ["pass"]
    concealed = hand.concealed[ME]
    flowers = [t for t in concealed if mjrules.is_flower(t)]
    if flowers:
        return ["flower", str(flowers[0])]
    plain = [t for t in concealed if not mjrules.is_joker(t, hand.jokers)] or concealed
    return ["discard", str(rng.choice(plain))]


def is_ready(hand):
    concealed = hand.concealed[ME]
    return any(mjrules.is_win(concealed + [t], hand.jokers) for t in FACES)


def play_hand(seed, policy, opponents, trustee):
    """Plays one hand; returns (outcome, ready, stalls): outcome "self",
    "discard", "lost" or "drawn"."""
    cls = PassiveHand if opponents == "passive" else Hand
    hand = cls(seed, dealer=seed % 4, robots=(1, 2, 3))
    rng = random.Random(seed)
    hand.start()
    just_punged = None
    stalls = 0
    for _ in range(1000):
        hand.run_robots()
        if hand.phase == "end":
            break
        if hand.phase == "draw" and hand.turn == ME:
            hand.draw(ME)
            just_punged = None
            continue
        if hand.phase == "rob" and hand.last and hand.last[0] == ME and not hand.waiting:
            hand.finish_added_gang(ME)
            continue
        if hand.phase == "discard" and hand.turn == ME:
            own_turn, offered = True, 0
            if mjrules.is_win(hand.concealed[ME], hand.jokers):
                offered |= HU
            if own_kong_offered(hand, just_punged):
                offered |= GANG
        elif hand.phase in ("claim", "rob") and ME in hand.waiting:
            own_turn, offered = False, hand.waiting[ME]
        else:
            raise RuntimeError("seed %d: stuck in %s at chair %d" % (seed, hand.phase, hand.turn))
        if policy == "random":
            move = random_move(rng, hand, offered, own_turn)
        else:
            move = trustee.move(state_line(policy, hand, offered, own_turn))
        act = move[0] if move else "none"
        tile = int(move[1]) if len(move) > 1 else None
        if hand.phase == "rob":
            hand.rob_answer(ME, ("hu",) if act == "hu" else ("pass",))
        elif not own_turn:
            if act in ("hu", "gang", "peng"):
                just_punged = hand.last[1] if act == "peng" else None
                hand.answer(ME, (act,))
            else:
                hand.answer(ME, ("pass",))
        elif act == "hu":
            hand.win(ME, hand.drawn if hand.drawn is not None else -1)
        elif act == "discard":
            hand.discard(ME, tile)
        elif act == "flower":
            hand.flower(ME, tile)
        elif act == "concealed":
            hand.concealed_gang(ME, tile)
        elif act == "added":
            hand.added_gang(ME, tile)
        else:
            # No move this tick (an own kong that found nothing): the count-
            # down runs out and the server discards for the player.
            stalls += 1
            hand.discard(ME)
    else:
        raise RuntimeError("seed %d: the hand did not end" % seed)
    if hand.winner == ME:
        outcome = "discard" if hand.discarder not in (-1, ME) else "self"
    elif hand.winner >= 0:
        outcome = "lost"
    else:
        outcome = "drawn"
    return outcome, outcome == "drawn" and is_ready(hand), stalls


def run(policy, opponents, seeds, program):
    trustee = Trustee(program) if policy != "random" else None
    try:
        return [play_hand(s, policy, opponents, trustee) for s in seeds]
    finally:
        if trustee:
            trustee.close()


def figures(results):
    n = len(results)
    wins = sum(1 for o, _r, _s in results if o in ("self", "discard"))
    drawn = sum(1 for o, _r, _s in results if o == "drawn")
    ready = sum(1 for _o, r, _s in results if r)
    return {
        "hands": n,
        "wins": wins,
        "win_rate": wins / n,
        "drawn": drawn,
        "ready": ready,
        "ready_rate": ready / drawn if drawn else 0.0,
        "stalls": sum(s for _o, _r, s in results),
    }


STRETCH = 250  # seeds a process plays at a time in --check


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--player", required=True, help="the mjsim-trustee program")
    ap.add_argument("--hands", type=int, default=2000)
    ap.add_argument("--first-seed", type=int, default=1)
    ap.add_argument("--policy", choices=("auto", "default", "random"), default="auto")
    ap.add_argument("--opponents", choices=("robots", "passive"), default="robots")
    ap.add_argument("--passive-hands", type=int, help="hands against passive opponents in --check (default --hands)")
    ap.add_argument("--check", action="store_true")
    args = ap.parse_args()
    seeds = range(args.first_seed, args.first_seed + args.hands)

    if not args.check:
        print(figures(run(args.policy, args.opponents, seeds, args.player)))
        return 0

    runs = [(p, o) for o in ("robots", "passive") for p in ("auto", "default", "random")]
    # Every hand stands on its seed alone, so the runs are played in short
    # stretches of seeds on as many processes as there are cores (up to
    # eight): on a loaded machine each process has its share of it.
    with ProcessPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as pool:
        passive = range(args.first_seed, args.first_seed + (args.passive_hands or args.hands))

        def stretches(policy, opponents, hands):
            return [pool.submit(run, policy, opponents, hands[i:i + STRETCH], args.player)
                    for i in range(0, len(hands), STRETCH)]

        jobs = {(p, o): stretches(p, o, passive if o == "passive" else seeds) for p, o in runs}
        replay_job = pool.submit(run, "auto", "robots", seeds[:50], args.player)
        results = {r: [hand for job in jobs[r] for hand in job.result()] for r in runs}
        replay = replay_job.result()
    table = {r: figures(results[r]) for r in runs}
    print("%-8s %-8s %6s %6s %9s %6s %6s %10s %6s" %
          ("opponent", "policy", "hands", "wins", "win rate", "drawn", "ready", "ready rate", "stalls"))
    for (p, o), f in table.items():
        print("%-8s %-8s %6d %6d %8.1f%% %6d %6d %9.1f%% %6d" %
              (o, p, f["hands"], f["wins"], 100 * f["win_rate"], f["drawn"], f["ready"],
               100 * f["ready_rate"], f["stalls"]))

    failures = []
    if replay != results[("auto", "robots")][:50]:
        failures.append("the same seeds gave other hands")
    for o in ("robots", "passive"):
        auto = table[("auto", o)]
        for other in ("default", "random"):
            base = table[(other, o)]
            if auto["win_rate"] < base["win_rate"] + 0.05 or auto["win_rate"] < 1.5 * base["win_rate"]:
                failures.append("%s: win rate %.3f against %s's %.3f" % (o, auto["win_rate"], other, base["win_rate"]))
    passive = {p: table[(p, "passive")] for p in ("auto", "default", "random")}
    for other in ("default", "random"):
        if passive["auto"]["ready_rate"] < passive[other]["ready_rate"] + 0.10:
            failures.append("passive: ready rate %.3f against %s's %.3f" %
                            (passive["auto"]["ready_rate"], other, passive[other]["ready_rate"]))
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
