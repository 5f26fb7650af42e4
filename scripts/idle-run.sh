# Shared by the scripts that run Postlet to its idle stretch (bench-idle.sh, order-idle-code.sh);
# sourced, not run. The idle stretch begins once the first poll has found the one message of a
# small mailbox and played its sound.

# Writes DIR/INBOX (one message, more than 120 bytes: a smaller growth is no new mail) and a
# DIR/POSTLET.INI that polls it as C:\INBOX every 5 seconds.
write_idle_mailbox() {
    printf 'From sender@example.org Mon Dec 14 09:00:00 2026\nFrom: Sender <sender@example.org>\nSubject: The idle stretch begins\n\nThe body of the message.\n\n' \
        >"$1/INBOX"
    printf '[Postlet]\r\nMailFile=C:\\INBOX\r\nPollInterval=5\r\n' >"$1/POSTLET.INI"
}

# Waits until JOURNAL records the first sound; after SECONDS it says so, shows OUTPUT and fails.
wait_for_first_sound() { # JOURNAL OUTPUT SECONDS LABEL
    local n=0
    until grep -q '"event":"sound"' "$1" 2>/dev/null; do
        n=$((n + 1))
        if [ $n -gt $(($3 * 10)) ]; then
            echo "$4no sound within $3 s" >&2
            cat "$2" >&2
            return 1
        fi
        sleep 0.1
    done
}
