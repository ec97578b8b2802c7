#!/usr/bin/env python3
"""Searches for new levels: draws a room, places the objects at random, then
moves one thing at a time and keeps every move after which `glenrow analyse`
rates the level no worse (the checks of the level standard first, then more
positions searched, more trap steps, more dead positions, a longer par).

  scripts/level_search.py [--objective standard|challenge] RECIPE FIRST_SEED MOVES OUT_DIR

The objective `standard` (the default) is the one above. The objective
`challenge` looks for a pack's closing challenge: from a level (the recipe's
`from`) it moves, adds and removes blocks and toggles walls, and keeps a move
when the level meets every check and searches at least a million positions
(`min_states`) with every reachable position inside analyse's cap (so that
its trap steps are proven), and then when it has more trap steps. Below the
million it climbs on the positions searched first.

RECIPE is JSON (inline or a .json file) naming the room and what goes in it:
  tag        name prefix of the levels written (OUT_DIR/<tag>_<seed>.txt and .json)
  count      levels to search for, one per seed from FIRST_SEED on
  w, h       [min, max] width and height of the room, walls included
  notches    corners walled off at most; wall_density [min, max] share of inner walls
  ice        share of the floor turned to ice
  moats      lines across the room made of holes (at most moat_pits of them) and walls
  gates      lines across the room made of walls and doors (at most gate_doors)
  pits       further holes; C, S, B, *  crates, stones, boulders, crystals
  keys       keys (behind the moats or gates); targets; keys_on_targets
  min_keys, min_keys_on_targets   what every kept move must still hold
  from, root redraw an existing level (a text file) instead, comparing rooms
             with the packs under root/Media/Levels (leave the level itself out)
  p_move, p_wall, p_ice   how often a move shifts an object, a wall, the ice
  want       mechanics of `glenrow analyse` that earn a bonus (e.g. "roll")
  target_states  positions searched beyond which a level earns no more
  patience   moves without a gain before the search stops
  maxpos     analyse's --max-positions while searching (challenge: 1 500 000,
             the standard test's cap; beyond it trap steps are not proven)
  add        (challenge) kinds of block a move may add or remove, e.g. "CB";
             p_add how often it does
  replace    (challenge) true when the level found takes the place of `from`
             in its pack: `from` is then left out of the room comparison
Each level found is printed with its figures; the caller picks, orders and
names them and writes their info texts. Build the tool first (build/glenrow)."""
import json, math, os, random, shutil, subprocess, sys, tempfile, time, copy

WT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
G = os.environ.get('GLENROW', os.path.join(WT, 'build', 'glenrow'))

# ground: '.', '#', '~', '_'  ; objects: C S B * K D ; markers: targets set, player
CH_FLOOR = {None: '.', 'C': 'C', 'S': 'S', 'B': 'B', '*': '*', 'K': 'K', 'D': 'D'}
CH_ICE = {None: '~', 'C': 'c', 'S': 's', 'B': 'b', '*': '+', 'K': 'k'}
CH_TGT = {None: 'o', 'C': '&', 'S': '%', 'B': '@'}


class Lvl:
    def __init__(s, w, h):
        s.w, s.h = w, h
        s.g = [['#'] * w for _ in range(h)]
        s.o = [[None] * w for _ in range(h)]
        s.t = set()
        s.p = (1, 1)
        s.fixed = set()

    def text(s, title='T', lines=('x',)):
        legends = {}
        rows = []
        for y in range(s.h):
            r = ''
            for x in range(s.w):
                g, o, t = s.g[y][x], s.o[y][x], (x, y) in s.t
                if (x, y) == s.p:
                    c = 'P' if g == '.' else 'p'
                elif g == '#':
                    c = '#'
                elif g == '_':
                    c = '_'
                elif t:
                    if g == '.' and o in CH_TGT:
                        c = CH_TGT[o]
                    elif g == '~' and o is None:
                        c = 'O'
                    else:
                        gc = {'.': 1, '~': 3}[g]
                        oc = {'C': 2, 'S': 3, 'B': 4, '*': 5, 'K': 6, 'D': 1, None: 0}[o]
                        key = (gc, oc, 1)
                        if key not in legends:
                            legends[key] = '123456789'[len(legends)]
                        c = legends[key]
                elif g == '~':
                    if o == 'D':
                        key = (3, 1, 0)
                        if key not in legends:
                            legends[key] = '123456789'[len(legends)]
                        c = legends[key]
                    else:
                        c = CH_ICE[o]
                else:
                    c = CH_FLOOR[o]
                r += c
            rows.append(r.rstrip())
        head = 'StartText=' + title + '|' + '|'.join(lines) + '|\n'
        for k, v in legends.items():
            head += 'Legend %s=%d,%d,%d\n' % (v, *k)
        return head + '\n'.join(rows) + '\n'

    def open_cells(s):
        return [(x, y) for y in range(s.h) for x in range(s.w) if s.g[y][x] != '#']

    def free(s, x, y):
        return s.g[y][x] in '.~' and s.o[y][x] is None and (x, y) != s.p and (x, y) not in s.t

    def in_view(s):
        px, py = s.p
        for x, y in s.open_cells():
            if not (px - 9 <= x <= px + 9 and py - 7 <= y <= py + 6):
                return False
        return True

    def connected(s):
        cells = set(s.open_cells())
        if not cells:
            return False
        st = [next(iter(cells))]
        seen = set(st)
        while st:
            x, y = st.pop()
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                n = (x + dx, y + dy)
                if n in cells and n not in seen:
                    seen.add(n)
                    st.append(n)
        return len(seen) == len(cells)


REV = {'.': ('.', None, 0), '#': ('#', None, 0), '~': ('~', None, 0), '_': ('_', None, 0), 'D': ('.', 'D', 0),
       'C': ('.', 'C', 0), 'S': ('.', 'S', 0), 'B': ('.', 'B', 0), '*': ('.', '*', 0), 'K': ('.', 'K', 0),
       'P': ('.', None, 'P'), 'o': ('.', None, 'T'), '&': ('.', 'C', 'T'), '%': ('.', 'S', 'T'), '@': ('.', 'B', 'T'),
       'c': ('~', 'C', 0), 's': ('~', 'S', 0), 'b': ('~', 'B', 0), '+': ('~', '*', 0), 'k': ('~', 'K', 0),
       'p': ('~', None, 'P'), 'O': ('~', None, 'T')}


def parse_level(text):
    lines = text.split('\n')
    head, grid, legend = [], [], {}
    for ln in lines:
        if ln.startswith('StartText=') or ln.startswith(';'):
            continue
        if ln.startswith('Legend '):
            ch, v = ln[7:].split('=')
            g, o, m = map(int, v.split(','))
            legend[ch] = ({1: '.', 3: '~', 2: '#', 4: '_'}[g], {0: None, 1: 'D', 2: 'C', 3: 'S', 4: 'B', 5: '*', 6: 'K'}[o],
                          {0: 0, 1: 'T', 2: 'P'}[m])
            continue
        grid.append(ln.rstrip())
    while grid and not grid[-1]:
        grid.pop()
    w = max(len(r) for r in grid)
    L = Lvl(w, len(grid))
    for y, row in enumerate(grid):
        for x in range(w):
            c = row[x] if x < len(row) else '#'
            if c == ' ':
                c = '#'
            g, o, m = legend[c] if c in legend else REV[c]
            L.g[y][x] = g
            L.o[y][x] = o
            if m == 'T':
                L.t.add((x, y))
            elif m == 'P':
                L.p = (x, y)
    return L


ROOT = None


def analyse(lvl, path, maxpos=300000, maxstates=600000):
    with open(path, 'w') as f:
        f.write(lvl.text())
    try:
        r = subprocess.run([G, 'analyse', '--json', '--max-positions', str(maxpos), '--max-states', str(maxstates), path],
                           cwd=ROOT or WT, capture_output=True, text=True, timeout=120)
    except subprocess.TimeoutExpired:
        return None
    try:
        rows = json.loads(r.stdout)
        return rows[0]
    except Exception:
        return None


def checks(row, first=False):
    f = set()
    if not row or not row.get('solvable'):
        return {'unsolvable'}
    if row['overlap'] >= 0.9:
        f.add('room')
    par, any_ = row['par'], row['any']
    if 2 * any_ < par or row['any_pushes'] < 2:
        f.add('core')
    tr = row['trap_steps']
    dead = row['dead_share'] if isinstance(row['dead_share'], (int, float)) else 0.0
    if first:
        if not (tr >= 1 or dead >= 0.5):
            f.add('commit')
    elif not (tr >= 2 or dead >= 0.8):
        f.add('commit')
    if 'crystal' in row['mechanics'] and par - any_ < 4 and not row['crystal_stops_block']:
        f.add('crystal')
    if row['idle_blocks'] > 1:
        f.add('idle')
    return f


def score(row, recipe):
    if not row or not row.get('solvable'):
        return -1e9
    f = checks(row)
    s = 0.0
    s -= 30 * len(f)
    if recipe.get('from'):
        s -= 100 * max(0.0, row['overlap'] - 0.8)
    st = max(1, row['states'])
    tgt = recipe.get('target_states', 1e9)
    s += 3 * math.log10(min(st, tgt))
    s += 1.2 * min(row['trap_steps'], recipe.get('trap_cap', 12))
    dead = row['dead_share'] if isinstance(row['dead_share'], (int, float)) else 0.5
    s += 2 * dead
    s += min(row['par'], recipe.get('par_cap', 90)) / 15.0
    s -= 2 * row['idle_blocks']
    for m in recipe.get('want', []):
        if m in row['mechanics']:
            s += 3
    if row['par'] > recipe.get('max_par', 200):
        s -= 20
    return s


def challenge_score(row, recipe):
    """Every check met first, then a million positions searched with the whole
    reachable space inside the cap, then the trap steps (proven ones only)."""
    if not row or not row.get('solvable'):
        return -1e9
    s = -30.0 * len(checks(row))
    s -= 100 * max(0.0, row['overlap'] - 0.85)
    need = recipe.get('min_states', 1000000)
    s += 30 * min(1.0, row['states'] / need)
    if isinstance(row['reachable'], str):
        # Too large to search whole: the trap steps are only a lower bound.
        s -= 15
    else:
        s += recipe.get('trap_weight', 3) * min(row['trap_steps'], recipe.get('trap_cap', 24))
    if row['par'] > recipe.get('max_par', 200):
        s -= 20
    return s


def is_challenge(row, recipe):
    return (row and row.get('solvable') and not checks(row) and row['states'] >= recipe.get('min_states', 1000000)
            and not isinstance(row['reachable'], str) and row['trap_steps'] >= recipe.get('min_traps', 10))


def add_or_remove(rng, M, recipe):
    """Adds a block of a kind the recipe allows on a free cell, or takes one away."""
    kinds = recipe.get('add', '')
    blocks = [(x, y) for (x, y) in M.open_cells() if (M.o[y][x] or "-") in kinds and M.o[y][x] in "CSB" and (x, y) not in M.fixed]
    if blocks and rng.random() < 0.4:
        x, y = rng.choice(blocks)
        M.o[y][x] = None
        return M
    c = rand_free(rng, M, '.~')
    if c is None or c in M.fixed or not kinds:
        return None
    M.o[c[1]][c[0]] = rng.choice([k for k in kinds if k in 'CSB'] or ['C'])
    return M


def neighbours4(x, y):
    return ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1))


def make_room(rng, recipe):
    w = rng.randint(*recipe['w'])
    h = rng.randint(*recipe['h'])
    L = Lvl(w, h)
    for y in range(1, h - 1):
        for x in range(1, w - 1):
            L.g[y][x] = '.'
    # cut corners / notches for an irregular outline
    for _ in range(rng.randint(0, recipe.get('notches', 3))):
        cw, ch = rng.randint(1, 3), rng.randint(1, 2)
        cx = rng.choice([1, w - 1 - cw])
        cy = rng.choice([1, h - 1 - ch])
        for y in range(cy, cy + ch):
            for x in range(cx, cx + cw):
                L.g[y][x] = '#'
    # interior walls
    n = int((w - 2) * (h - 2) * rng.uniform(*recipe.get('wall_density', (0.08, 0.2))))
    tries = 0
    while n > 0 and tries < 500:
        tries += 1
        x, y = rng.randint(1, w - 2), rng.randint(1, h - 2)
        if L.g[y][x] != '.':
            continue
        L.g[y][x] = '#'
        if not L.connected():
            L.g[y][x] = '.'
            continue
        n -= 1
    # ice
    ice = recipe.get('ice', 0)
    if ice:
        cells = [c for c in L.open_cells()]
        rng.shuffle(cells)
        k = int(len(cells) * ice)
        # grow blobs
        seeds = cells[:max(1, k // 6)]
        icy = set(seeds)
        frontier = list(seeds)
        while len(icy) < k and frontier:
            c = rng.choice(frontier)
            nb = [n for n in neighbours4(*c) if n in set(cells) and n not in icy]
            if not nb:
                frontier.remove(c)
                continue
            n2 = rng.choice(nb)
            icy.add(n2)
            frontier.append(n2)
        for x, y in icy:
            L.g[y][x] = '~'
    return L


def rand_free(rng, L, ground='.~', avoid=()):
    cells = [(x, y) for (x, y) in L.open_cells() if L.g[y][x] in ground and L.o[y][x] is None and (x, y) != L.p
             and (x, y) not in L.t and (x, y) not in avoid]
    return rng.choice(cells) if cells else None


def reach(L, start, block_pits=True, block_objs=False, doors_block=True):
    seen = {start}
    st = [start]
    while st:
        x, y = st.pop()
        for n in neighbours4(x, y):
            nx, ny = n
            if n in seen or L.g[ny][nx] == '#':
                continue
            if block_pits and L.g[ny][nx] == '_':
                continue
            if doors_block and L.o[ny][nx] == 'D':
                continue
            if block_objs and L.o[ny][nx] in ('C', 'S', 'B'):
                continue
            seen.add(n)
            st.append(n)
    return seen


def regions(L):
    cells = [c for c in L.open_cells() if L.g[c[1]][c[0]] != '_' and L.o[c[1]][c[0]] != 'D']
    left = set(cells)
    out = []
    while left:
        c = left.pop()
        r = reach(L, c, block_pits=True, doors_block=True)
        left -= r
        out.append(r)
    out.sort(key=len, reverse=True)
    return out


def cross_line(rng, L):
    """The inner cells of a random row or column across the room."""
    if rng.random() < 0.5:
        lx = rng.randint(2, L.w - 3)
        return [(lx, y) for y in range(1, L.h - 1)]
    ly = rng.randint(2, L.h - 3)
    return [(x, ly) for x in range(1, L.w - 1)]


def build_moats(rng, L, recipe):
    for i in range(recipe.get('moats', 0)):
        for _ in range(50):
            line = cross_line(rng, L)
            line = [c for c in line if L.g[c[1]][c[0]] == '.']
            if not line:
                continue
            k = rng.randint(1, min(recipe.get('moat_pits', 2), len(line)))
            pits = rng.sample(line, k)
            for c in line:
                L.g[c[1]][c[0]] = '_' if c in pits else '#'
            break


def build_gates(rng, L, recipe):
    for i in range(recipe.get('gates', 0)):
        for _ in range(50):
            line = cross_line(rng, L)
            line = [c for c in line if L.g[c[1]][c[0]] in '.~' and L.o[c[1]][c[0]] is None]
            if not line:
                continue
            k = rng.randint(1, min(recipe.get('gate_doors', 1), len(line)))
            doors = rng.sample(line, k)
            saved = [(c, L.g[c[1]][c[0]], L.o[c[1]][c[0]]) for c in line]
            for c in line:
                if c in doors:
                    L.g[c[1]][c[0]] = '.'
                    L.o[c[1]][c[0]] = 'D'
                else:
                    L.g[c[1]][c[0]] = '#'
            regs = regions(L)
            if L.connected() and len(regs) >= 2 and len(regs[1]) >= 3:
                break
            for c, g, o in saved:
                L.g[c[1]][c[0]] = g
                L.o[c[1]][c[0]] = o


def populate(rng, L, recipe):
    keys = recipe.get('keys', 1)
    build_moats(rng, L, recipe)
    build_gates(rng, L, recipe)
    for i in range(recipe.get('pits', 0)):
        c = rand_free(rng, L, '.')
        if c:
            L.g[c[1]][c[0]] = '_'
    L.p = None
    if recipe.get('moats', 0) or recipe.get('pits', 0) or recipe.get('gates', 0):
        regs = regions(L)
        if len(regs) < 2:
            return L
        home = regs[0]
        L.p = rng.choice([c for c in home if L.g[c[1]][c[0]] == '.'])
        away = set().union(*regs[1:])
        for i in range(keys):
            c = rand_free(rng, L, '.', avoid=home)
            if c:
                L.o[c[1]][c[0]] = 'K'
        blocks_home = [c for c in home if c != L.p]
    else:
        L.p = rand_free(rng, L, '.')
        if L.p is None:
            return L
        for i in range(keys):
            c = rand_free(rng, L, '.')
            L.o[c[1]][c[0]] = 'K'
    for i in range(recipe.get('doors', 0)):
        c = rand_free(rng, L, '.')
        if c:
            L.o[c[1]][c[0]] = 'D'
    home = reach(L, L.p, block_pits=True, doors_block=True)
    for kind in ('C', 'S', 'B', '*'):
        for i in range(recipe.get(kind, 0)):
            c = rand_free(rng, L, '.~', avoid=set(L.open_cells()) - home if kind != '*' and rng.random() < 0.85 else ())
            if c:
                L.o[c[1]][c[0]] = kind
    for i in range(recipe.get('targets', 0)):
        c = rand_free(rng, L, '.')
        if c:
            L.t.add(c)
    for i in range(recipe.get('keys_on_targets', 0)):
        c = rand_free(rng, L, '.')
        if c:
            L.o[c[1]][c[0]] = 'K'
            L.t.add(c)
    return L


def valid(L, recipe):
    if L.p is None or not any(L.o[y][x] == 'K' for (x, y) in L.open_cells()):
        return False
    keys = [(x, y) for (x, y) in L.open_cells() if L.o[y][x] == 'K']
    if len(keys) < recipe.get('min_keys', 1):
        return False
    if sum(1 for k in keys if k in L.t) < recipe.get('min_keys_on_targets', 0):
        return False
    if not L.in_view() or not L.connected():
        return False
    if L.g[L.p[1]][L.p[0]] not in '.~':
        return False
    if recipe.get('pits', 0) or recipe.get('moats', 0):
        # keys not reachable while the pits are open
        r = reach(L, L.p, block_pits=True, doors_block=False)
        need = recipe.get('pit_gate', True)
        ks = [(x, y) for (x, y) in L.open_cells() if L.o[y][x] == 'K']
        if need and all(k in r for k in ks):
            return False
    if (recipe.get('doors', 0) or recipe.get('gates', 0)) and recipe.get('door_gate', True):
        r = reach(L, L.p, block_pits=False, doors_block=True)
        ks = [(x, y) for (x, y) in L.open_cells() if L.o[y][x] == 'K']
        if all(k in r for k in ks):
            return False
    return True


def mutate(rng, L, recipe):
    M = copy.deepcopy(L)
    if recipe.get('add') and rng.random() < recipe.get('p_add', 0.1):
        M = add_or_remove(rng, M, recipe)
        return M if M is not None and valid(M, recipe) else None
    op = rng.random()
    cells = M.open_cells()
    pm, pw, pi = recipe.get('p_move', 0.45), recipe.get('p_wall', 0.35), recipe.get('p_ice', 0.1)
    if op < pm:
        # move an object or marker
        things = [('o', x, y) for (x, y) in cells if M.o[y][x] is not None] + [('t', x, y) for (x, y) in M.t] + [('p',) + M.p]
        if recipe.get('pits'):
            things += [('pit', x, y) for (x, y) in cells if M.g[y][x] == '_']
        th = rng.choice(things)
        kind, x, y = th
        # near move or far move
        if rng.random() < 0.6:
            opts = [n for n in neighbours4(x, y) if 0 < n[0] < M.w - 1 and 0 < n[1] < M.h - 1]
            nx, ny = rng.choice(opts)
        else:
            nx, ny = rng.choice(cells)
        if (nx, ny) in M.fixed or (x, y) in M.fixed:
            return None
        if kind == 'o':
            o = M.o[y][x]
            if M.g[ny][nx] not in ('.~' if o in 'CSB*' else '.') or M.o[ny][nx] is not None or (nx, ny) == M.p:
                return None
            if (nx, ny) in M.t and o in ('*', 'D'):
                return None
            if (x, y) in M.t and o == 'K':
                # key on target moves with its target
                M.t.discard((x, y))
                M.t.add((nx, ny))
            M.o[y][x] = None
            M.o[ny][nx] = o
        elif kind == 't':
            if M.g[ny][nx] not in '.' or (nx, ny) in M.t or M.o[ny][nx] in ('*', 'D', 'K') or M.o[y][x] == 'K':
                return None
            M.t.discard((x, y))
            M.t.add((nx, ny))
        elif kind == 'p':
            if M.g[ny][nx] not in '.' or M.o[ny][nx] is not None:
                return None
            M.p = (nx, ny)
        elif kind == 'pit':
            if M.g[ny][nx] != '.' or M.o[ny][nx] is not None or (nx, ny) == M.p or (nx, ny) in M.t:
                return None
            M.g[y][x] = '.'
            M.g[ny][nx] = '_'
    elif op < pm + pw:
        # toggle a wall cell
        x, y = rng.randint(1, M.w - 2), rng.randint(1, M.h - 2)
        if (x, y) in M.fixed:
            return None
        if M.g[y][x] == '#':
            M.g[y][x] = '~' if (recipe.get('ice') and rng.random() < recipe['ice']) else '.'
        elif M.g[y][x] in '.~' and M.o[y][x] is None and (x, y) != M.p and (x, y) not in M.t:
            M.g[y][x] = '#'
        else:
            return None
    elif op < pm + pw + pi and recipe.get('ice'):
        x, y = rng.randint(1, M.w - 2), rng.randint(1, M.h - 2)
        if M.g[y][x] == '.' and (x, y) not in M.t and (x, y) != M.p and M.o[y][x] not in ('D', 'K'):
            M.g[y][x] = '~'
        elif M.g[y][x] == '~':
            M.g[y][x] = '.'
        else:
            return None
    else:
        # swap two objects of different kinds
        objs = [(x, y) for (x, y) in cells if M.o[y][x] in ('C', 'S', 'B', '*')]
        if len(objs) < 2:
            return None
        a, b = rng.sample(objs, 2)
        M.o[a[1]][a[0]], M.o[b[1]][b[0]] = M.o[b[1]][b[0]], M.o[a[1]][a[0]]
    if not valid(M, recipe):
        return None
    return M


def comparison_root(recipe):
    """The folder whose Media/Levels the rooms are compared with: the recipe's
    root, or for a level that replaces `from` a copy of the packs without it."""
    if not recipe.get('replace'):
        return recipe.get('root')
    src = os.path.abspath(recipe['from'])
    pack, name = os.path.basename(os.path.dirname(src)), os.path.splitext(os.path.basename(src))[0]
    root = tempfile.mkdtemp(prefix='level_search_')
    shutil.copytree(os.path.join(recipe.get('root') or WT, 'Media', 'Levels'), os.path.join(root, 'Media', 'Levels'))
    os.remove(os.path.join(root, 'Media', 'Levels', pack, name))
    return root


def run(recipe, seed, iters, outdir, tag, objective='standard'):
    global ROOT
    rng = random.Random(seed)
    outdir = os.path.abspath(outdir)
    os.makedirs(outdir, exist_ok=True)
    tmp = os.path.join(outdir, 'tmp_%s_%d.txt' % (tag, seed))
    name = '%s_%d' % (tag, seed)
    began = time.time()
    challenge = objective == 'challenge'
    rate = (lambda row: challenge_score(row, recipe)) if challenge else (lambda row: score(row, recipe))
    maxpos = recipe.get('maxpos', 1500000 if challenge else 300000)
    maxstates = 4000000 if challenge else 600000
    best = None
    if recipe.get('from'):
        ROOT = comparison_root(recipe)
        L = parse_level(open(recipe['from']).read())
        row = analyse(L, tmp, maxpos=maxpos, maxstates=maxstates)
        best = (rate(row), L, row)
    elif challenge:
        print('the challenge objective starts from a level: give the recipe a "from"', file=sys.stderr)
        sys.exit(2)
    for attempt in range(0 if best else recipe.get('starts', 1500)):
        L = make_room(rng, recipe)
        L = populate(rng, L, recipe)
        if not valid(L, recipe):
            continue
        row = analyse(L, tmp)
        if row and row.get('solvable'):
            best = (score(row, recipe), L, row)
            break
    if best is None:
        print('no start', file=sys.stderr)
        return
    stale = 0
    for it in range(iters):
        M = mutate(rng, best[1], recipe)
        if M is None:
            continue
        row = analyse(M, tmp, maxpos=maxpos, maxstates=maxstates)
        sc = rate(row)
        if sc >= best[0]:
            if sc > best[0]:
                stale = 0
                if challenge:
                    print('%5.0fs move %d: score %.1f states %d reachable %s traps %d overlap %.2f fails %s' % (
                        time.time() - began, it, sc, row['states'], row['reachable'], row['trap_steps'], row['overlap'],
                        sorted(checks(row))), flush=True)
                    with open(os.path.join(outdir, name + '.best.txt'), 'w') as fh:
                        fh.write(M.text())
            best = (sc, M, row)
        else:
            stale += 1
        if stale > recipe.get('patience', 60 if challenge else 250):
            break
    sc, L, row = best
    final = analyse(L, tmp, maxpos=max(maxpos, 1500000), maxstates=4000000)
    f = checks(final)
    with open(os.path.join(outdir, name + '.txt'), 'w') as fh:
        fh.write(L.text())
    with open(os.path.join(outdir, name + '.json'), 'w') as fh:
        json.dump(final, fh)
    os.remove(tmp)
    print(name, 'fails', sorted(f), 'par', final['par'], 'any', final['any'], 'states', final['states'],
          'reach', final['reachable'], 'dead', final['dead_share'], 'traps', final['trap_steps'],
          'idle', final['idle_blocks'], 'ov', final['overlap'], flush=True)
    if challenge:
        print('a closing challenge' if is_challenge(final, recipe) else 'not yet a closing challenge',
              'after %.0f s' % (time.time() - began), flush=True)
    print(L.text(), flush=True)
    if recipe.get('replace') and ROOT and ROOT.startswith(tempfile.gettempdir()):
        shutil.rmtree(ROOT, ignore_errors=True)


if __name__ == '__main__':
    args = sys.argv[1:]
    objective = 'standard'
    if args and args[0] == '--objective':
        objective = args[1]
        args = args[2:]
    if objective not in ('standard', 'challenge') or len(args) != 4:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    recipe = json.loads(open(args[0]).read()) if args[0].endswith('.json') else json.loads(args[0])
    tag = recipe.get('tag', 'lv')
    for seed in range(int(args[1]), int(args[1]) + int(recipe.get('count', 1))):
        run(recipe, seed, int(args[2]), args[3], tag, objective)
