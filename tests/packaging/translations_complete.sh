#!/bin/bash
# Every visible text of the sources has a finished translation in every
# res/translations/karvo_LANG.ts, with the same placeholders (%1, %d, ...).
#   translations_complete.sh LUPDATE TS_FILE... -- LUPDATE_ARGS...
set -u
lupdate=$1; shift
ts_files=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do ts_files+=("$1"); shift; done
shift
work=$(mktemp -d) && trap 'rm -rf "$work"' EXIT
[ ${#ts_files[@]} -gt 0 ] || { echo "no .ts files"; exit 1; }

fail=0
for ts in "${ts_files[@]}"; do
  copy=$work/$(basename "$ts")
  cp "$ts" "$copy"
  # The sources as they are now, merged into a copy: new texts come in unfinished.
  "$lupdate" -silent "$@" -ts "$copy" || { echo "lupdate failed"; exit 1; }
  perl -0777 -ne '
    my $bad = 0;
    while (/<context>\s*<name>(.*?)<\/name>(.*?)<\/context>/sg) {
      my ($context, $body) = ($1, $2);
      while ($body =~ /<message[^>]*>(.*?)<\/message>/sg) {
        my $m = $1;
        my ($source) = $m =~ /<source>(.*?)<\/source>/s;
        my ($attrs, $text) = $m =~ /<translation([^>]*)>(.*?)<\/translation>/s;
        ($attrs, $text) = ($m =~ /<translation([^>]*)\/>/s ? ($1, "") : ("", "")) unless defined $text;
        next if $attrs =~ /type="(vanished|obsolete)"/;
        my $show = "$context: \"$source\"";
        $show =~ s/\n/\\n/g;
        if ($attrs =~ /type="unfinished"/ || $text eq "") {
          print "'"$ts"': no translation for $show\n"; $bad = 1; next;
        }
        my @a = sort($source =~ /%(?:\d+|[-+ #0]*\d*(?:\.\d+)?[dsfuxc%])/g);
        my @b = sort($text =~ /%(?:\d+|[-+ #0]*\d*(?:\.\d+)?[dsfuxc%])/g);
        if ("@a" ne "@b") { print "'"$ts"': placeholders differ for $show: (@a) vs (@b)\n"; $bad = 1; }
      }
    }
    exit $bad;' "$copy" || fail=1
done
if [ $fail != 0 ]; then
  echo "Add the texts: cmake --build BUILD --target karvo_lupdate, then fill in each"
  echo "<translation> in res/translations/ and remove its type=\"unfinished\"."
fi
exit $fail
