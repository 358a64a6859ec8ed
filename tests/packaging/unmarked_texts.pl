#!/usr/bin/perl
# Japanese texts in the sources that reach no translation: every string literal
# with non-ASCII characters must sit in tr(), translate(), UiText(),
# KARVO_UI_TEXT_NOOP() or QT_TRANSLATE_NOOP(), or be listed in the keep-list
# (texts that go to files, folders or other programs, font names, ...; "*"
# for every text of a file whose texts still wait for marking).
#   unmarked_texts.pl KEEP_LIST SOURCE_ROOT
use strict;
use warnings;
use File::Find;
binmode(STDOUT, ":encoding(UTF-8)");

my ($keep_list, $root) = @ARGV;
my @keep;
open(my $k, '<:encoding(UTF-8)', $keep_list) or die "$keep_list: $!\n";
while (<$k>) {
  next if /^\s*(#|$)/;
  chomp;
  my ($path, $text) = split /\t+/, $_, 2;
  die "$keep_list:$.: want PATH<TAB>TEXT\n" unless defined $text;
  $text =~ s/\s+#.*$//;
  push @keep, [$path, $text];
}

my $bad = 0;
find({no_chdir => 1, wanted => sub {
  return unless /\.(cpp|h)$/;
  my $file = $File::Find::name;
  (my $rel = $file) =~ s/^\Q$root\E\/?//;
  open(my $f, '<:encoding(UTF-8)', $file) or die "$file: $!\n";
  local $/;
  my $src = <$f>;
  # Comments out, literals kept (a "//" inside a literal stays).
  $src =~ s{("(?:[^"\\\n]|\\.)*")|//[^\n]*|/\*.*?\*/}{defined $1 ? $1 : ""}gse;
  while ($src =~ /"((?:[^"\\\n]|\\.)*)"/g) {
    my ($text, $at) = ($1, $-[0]);
    next unless $text =~ /[^\x00-\x7f]/;
    # The statement before the literal: back to the last ';', '{' or '}'.
    my $before = substr($src, 0, $at);
    $before =~ s/.*[;{}]//s;
    next if $before =~ /\b(tr|translate|UiText|KARVO_UI_TEXT_NOOP|QT_TRANSLATE_NOOP|QT_TR_NOOP)\s*\(/;
    (my $name = $rel) =~ s{.*/}{};
    next if grep { $name eq $_->[0] && ($_->[1] eq "*" || index($text, $_->[1]) >= 0) } @keep;
    print "$rel: \"$text\" is not marked for translation (wrap it, or list it in $keep_list)\n";
    $bad = 1;
  }
}}, "$root/src");
exit $bad;
