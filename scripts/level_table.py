#!/usr/bin/env python3
"""Brings the figures of docs/level-design.md up to date with the shipped
levels: the per-pack tables under "The table" (every column but the idea,
which stays as written; a level new to a table gets an empty idea to fill
in) and the summary under "Where the packs stand". It also prints how many
levels meet every check of the level standard without a line in their
pack's notes.

  scripts/level_table.py [ANALYSE_JSON]

ANALYSE_JSON is the output of `glenrow analyse --json` over the shipped
packs; without it the script runs build/glenrow itself (a few minutes)."""
import json, os, re, statistics, subprocess, sys

WT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DOC = os.path.join(WT, 'docs', 'level-design.md')
G = os.environ.get('GLENROW', os.path.join(WT, 'build', 'glenrow'))


def failed_checks(row, first, before):
    """The checks of tests/standard/level_standard_test.cpp that a row fails."""
    f = set()
    if row['overlap'] >= 0.9:
        f.add('room')
    if 2 * row['any'] < row['par'] or row['any_pushes'] < 2:
        f.add('core')
    dead = row['dead_share'] if isinstance(row['dead_share'], (int, float)) else 0.0
    traps = row['trap_steps']
    if not ((traps >= 1 or dead >= 0.5) if first else (traps >= 2 or dead >= 0.8)):
        f.add('commit')
    if 'crystal' in row['mechanics'] and row['par'] - row['any'] < 4 and not row['crystal_stops_block']:
        f.add('crystal')
    if row['idle_blocks'] > 1:
        f.add('idle')
    if before and row['states'] * 10 < sorted(before)[len(before) // 2]:
        f.add('order')
    return f


def notes(pack):
    """Levels named by `exempt` and by `shortfall` lines of a pack's notes."""
    out = {'exempt': set(), 'shortfall': set()}
    path = os.path.join(WT, 'assets', 'levels', pack, 'NOTES.md')
    if os.path.exists(path):
        for line in open(path, encoding='utf-8'):
            line = line.strip()
            if line.startswith('- '):
                line = line[2:].strip()
            for kind in out:
                if line.startswith(kind + ' '):
                    out[kind].add(line[len(kind) + 1:].split('|')[0].strip())
    return out


def num(v):
    return str(int(v)) if float(v).is_integer() else ('%.1f' % v)


def main():
    if len(sys.argv) > 1:
        rows = json.load(open(sys.argv[1]))
    else:
        run = subprocess.run([G, 'analyse', '--json'], cwd=WT, capture_output=True, text=True, check=True)
        rows = json.loads(run.stdout)
    packs = {}
    for r in rows:
        pack, level = r['level'].split('/', 1)
        packs.setdefault(pack, []).append((level, r))

    doc = open(DOC, encoding='utf-8').read().split('\n')
    summary = {}
    clean_total = 0
    for pack, levels in packs.items():
        nl = notes(pack)
        states, clean = [], 0
        for i, (level, r) in enumerate(levels):
            f = failed_checks(r, i < 3, states[-3:])
            states.append(r['states'])
            if not f and level not in nl['exempt'] and level not in nl['shortfall']:
                clean += 1
        clean_total += clean
        traps = [r['trap_steps'] for _, r in levels]
        summary[pack] = '| %s | %d | %d | %d | %s | %d | %d | %d | %d |' % (
            pack, len(levels), int(statistics.median(states) + 0.5), max(states), num(statistics.median(traps)),
            max(traps), clean, len(nl['shortfall']), len(nl['exempt']))
        # The pack's table: the rows between its heading and the next heading.
        try:
            start = doc.index('### ' + pack)
        except ValueError:
            print('no table for', pack, 'in', DOC, file=sys.stderr)
            continue
        end = next((j for j in range(start + 1, len(doc)) if doc[j].startswith('#')), len(doc))
        ideas = {}
        first_row = None
        for j in range(start, end):
            m = re.match(r'^\| (\d\d [^|]*?) \|.*\| ([^|]*) \|$', doc[j])
            if m:
                ideas[m.group(1)] = m.group(2)
                first_row = j if first_row is None else first_row
        if first_row is None:
            print('no rows in the table of', pack, file=sys.stderr)
            continue
        last_row = max(j for j in range(start, end) if re.match(r'^\| \d\d ', doc[j]))
        new_rows = []
        for level, r in levels:
            dead = r['dead_share']
            new_rows.append('| %s | %d | %d | %d | %s | %s | %d | %d | %d | %.2f | %s |' % (
                level, r['par'], r['any'], r['states'],
                r['reachable'] if not isinstance(r['reachable'], str) else r['reachable'],
                '%.2f' % dead if isinstance(dead, (int, float)) else '-', r['trap_steps'], r['pushes'],
                r['idle_blocks'], r['overlap'], ideas.get(level, '')))
        doc[first_row:last_row + 1] = new_rows
    for pack, line in summary.items():
        for j, text in enumerate(doc):
            if text.startswith('| %s |' % pack) and '---' not in text and text.count('|') == 10:
                doc[j] = line
    open(DOC, 'w', encoding='utf-8').write('\n'.join(doc))
    print('%d of %d shipped levels meet every check without a line in their notes' % (clean_total, len(rows)))


if __name__ == '__main__':
    main()
