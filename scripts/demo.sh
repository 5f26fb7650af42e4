#!/usr/bin/env bash
# Sets up a fresh machine, builds Postlet and runs it on a demo mailbox of its own: an mbox file
# with two messages in ~/.postlet-demo (or $POSTLET_DEMO_DIR). The window lists the waiting
# messages, polls every ten seconds and comes to the top when mail arrives; its title counts the
# messages. Without a display the program runs headless with its journal on standard output.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
bash scripts/setup.sh
# An optimised build of the program alone, in a folder of its own, so the tests' Debug and
# sanitizer builds stay as they are. Quiet: only a failing build has anything to say.
echo "demo: building Postlet into build-release/ (a few minutes the first time)"
POSTLET_QUIET_BUILD=1 bash scripts/build.sh build-release -DCMAKE_BUILD_TYPE=Release \
  -DPOSTLET_TESTS=OFF -DPOSTLET_BENCH=OFF

demo=${POSTLET_DEMO_DIR:-$HOME/.postlet-demo}
mkdir -p "$demo"
if [ ! -f "$demo/inbox" ]; then
  cat > "$demo/inbox" <<'MAIL'
From alice@example.org Mon Dec 14 09:12:01 2026
From: Alice Example <alice@example.org>
Subject: Welcome to Postlet
Date: Mon, 14 Dec 2026 09:12:01 +0100

This mailbox was made for the demo. Append a message to see Postlet react.

From bob@example.net Mon Dec 14 10:40:17 2026
From: "Bob Sample" <bob@example.net>
Subject: =?ISO-8859-1?Q?Caf=E9_at_noon?=
Date: Mon, 14 Dec 2026 10:40:17 +0100

See you there.

MAIL
fi
if [ ! -f "$demo/postlet.ini" ]; then
  printf '[Postlet]\r\nMailFile=%s\r\nShowHeaders=TRUE\r\nPollInterval=10\r\nWindowAction=0\r\nWindowCaption=%%n waiting\r\n' \
    "$(printf 'Z:%s\\inbox' "$(echo "$demo" | tr '/' '\\')")" > "$demo/postlet.ini"
fi

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  export POSTLET_DISPLAY=headless
  export POSTLET_JOURNAL=${POSTLET_JOURNAL:--}
  echo "demo: no display, so Postlet runs headless and its journal follows, one event a line;" \
    "append a message to $demo/inbox to see it react. Press Ctrl+C to stop it."
fi
cd "$demo"
exec "$here/build-release/bin/postlet" "$demo/postlet.ini"
