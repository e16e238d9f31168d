#!/usr/bin/env python3
"""Fails when a folder under src/ is not named in ARCHITECTURE.md (as `folder/`, a subfolder by its
own name or by its path)."""
import os
import sys

root = sys.argv[1]
text = open(os.path.join(root, 'ARCHITECTURE.md'), encoding='utf-8').read()
missing = []
for folder, _, _ in os.walk(os.path.join(root, 'src')):
    relative = os.path.relpath(folder, os.path.join(root, 'src'))
    if relative == '.':
        continue
    names = {f'`{relative}/`', f'`{os.path.basename(relative)}/`'}
    if not any(name in text for name in names):
        missing.append(relative)
for folder in missing:
    print(f'ARCHITECTURE.md does not name src/{folder}/')
sys.exit(1 if missing else 0)
