# Writes a manual page or a bash completion from a program's own --help, so
# that neither can fall behind the option table the program parses with.
#
#   awk -v mode=man|bash -v version=V -v date=YYYY-MM-DD -v datadir=DIR \
#       -f FromHelp.awk TEMPLATE HELP
#
# HELP is what the program prints for --help: "Usage: PROGRAM ...", a few
# lines of description, then one entry per option, each starting two blanks
# in ("  -o, --output <file>  text") with its text continued further in.
# TEMPLATE is copied with these words replaced:
#   man:  @VERSION@ @DATE@ @DATADIR@ @NAME@ @SYNOPSIS@ @DESCRIPTION@ @OPTIONS@
#   bash: @OPTIONS@ (every option name) @VALUE_CASES@ (what follows each)
# A value named <file> (or <name|file>) completes file names, <dir> folders,
# <a|b> the words a and b; a value whose text lists "0 word, 1 word, ..." completes those
# numbers and words ("0 mandelbrot, 1 julia."). Any other value completes
# nothing.

function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t]+$/, "", s); return s }

# Text for the roff body: backslashes and minus signs escaped, no line
# starting with a control character.
function roff(s) {
    gsub(/\\/, "\\e", s)
    gsub(/-/, "\\-", s)
    if (s ~ /^[.']/) s = "\\&" s
    return s
}

# "-o, --output <file>" -> bold names, italic value.
function roff_spec(spec,    n, parts, i, j, out, tok, words, k, w) {
    n = split(spec, parts, /, /)
    out = ""
    for (i = 1; i <= n; i++) {
        tok = parts[i]
        k = split(tok, words, / /)
        for (j = 1; j <= k; j++) {
            w = words[j]
            if (w == "") continue
            if (out != "") out = out (j == 1 ? ", " : " ")
            if (w ~ /^-/) out = out "\\fB" roff(w) "\\fR"
            else { gsub(/[<>]/, "", w); out = out "\\fI" roff(w) "\\fR" }
        }
    }
    return out
}

NR == FNR { template[++ntemplate] = $0; next }

# The help text.
FNR == 1 {
    line = $0
    sub(/^Usage:[ \t]*/, "", line)
    program = line
    sub(/[ \t].*$/, "", program)
    sub(/^.*\//, "", program)
    usage_rest = line
    if (!sub(/^[^ \t]+[ \t]*/, "", usage_rest)) usage_rest = ""
    state = "description"
    next
}

{ sub(/\r$/, "") }

/^  [^ ]/ {
    state = "options"
    entry = substr($0, 3)
    # The text starts after the first run of two blanks or more.
    if (match(entry, /   */) && substr(entry, RSTART, RLENGTH) ~ /^  /) {
        spec[++nopt] = substr(entry, 1, RSTART - 1)
        text[nopt] = trim(substr(entry, RSTART + RLENGTH))
    } else {
        spec[++nopt] = trim(entry)
        text[nopt] = ""
    }
    next
}

/^   +[^ ]/ && state == "options" && nopt > 0 {
    text[nopt] = trim(text[nopt] " " trim($0))
    next
}

/^[ \t]*$/ { if (state == "description") state = "gap"; next }

/^[A-Z][A-Za-z ]*:$/ { next }

state == "description" { description = (description == "" ? "" : description " ") trim($0); next }

{ next }

function man_options(    i, out) {
    out = ""
    for (i = 1; i <= nopt; i++)
        out = out (out == "" ? "" : "\n") ".TP\n" roff_spec(spec[i]) "\n" roff(text[i])
    return out
}

function man_synopsis(    n, parts, i, w, lead, core, tail, out) {
    n = split(usage_rest, parts, / /)
    out = "\\fB" roff(program) "\\fR"
    for (i = 1; i <= n; i++) {
        w = parts[i]
        if (w == "") continue
        # Option names bold, the other words italic, brackets plain.
        match(w, /^[][]*/)
        lead = substr(w, 1, RLENGTH)
        core = substr(w, RLENGTH + 1)
        match(core, /[][]*$/)
        tail = substr(core, RSTART)
        core = substr(core, 1, RSTART - 1)
        if (core ~ /^-/) core = "\\fB" roff(core) "\\fR"
        else if (core != "") core = "\\fI" roff(core) "\\fR"
        out = out " " lead core tail
    }
    return out
}

# The words the value of option i can be, or "" when it is free text.
function value_words(i,    v, words, t, n) {
    v = value_name(i)
    if (v ~ /\|/) { gsub(/\|/, " ", v); return v }
    words = ""
    t = text[i]
    # A listed word ends at its comma or the sentence's full stop, so "24 or
    # 32" is no list.
    while (match(t, /[0-9]+ [a-z][a-z_]*[,.]/)) {
        n = substr(t, RSTART, RLENGTH - 1)
        words = words (words == "" ? "" : " ") n
        t = substr(t, RSTART + RLENGTH)
    }
    return words
}

function value_name(i,    s) {
    s = spec[i]
    if (!match(s, /<[^>]*>/)) return ""
    return substr(s, RSTART + 1, RLENGTH - 2)
}

# "-o, --output <file>" -> "-o|--output"
function case_names(i,    n, parts, j, w, out) {
    n = split(spec[i], parts, /[, ]+/)
    out = ""
    for (j = 1; j <= n; j++) {
        w = parts[j]
        if (w ~ /^-/) out = out (out == "" ? "" : "|") w
    }
    return out
}

function bash_options(    i, n, parts, j, out) {
    out = ""
    for (i = 1; i <= nopt; i++) {
        n = split(spec[i], parts, /[, ]+/)
        for (j = 1; j <= n; j++)
            if (parts[j] ~ /^-/) out = out (out == "" ? "" : " ") parts[j]
    }
    return out
}

function bash_cases(    i, v, w, out, arm, free) {
    out = ""
    free = ""
    for (i = 1; i <= nopt; i++) {
        if (spec[i] !~ /^-/) continue
        v = value_name(i)
        if (v == "") continue
        w = value_words(i)
        if (v == "file" || v ~ /\|file$/)
            arm = "_zentavo_render_files"
        else if (v == "dir")
            arm = "_zentavo_render_folders"
        else if (w != "")
            arm = "_zentavo_render_words '" w "'"
        else {
            if (v == "kind") {
                print "FromHelp.awk: the kinds of " case_names(i) " are not listed in its help" > "/dev/stderr"
                failed = 1
            }
            free = free (free == "" ? "" : "|") case_names(i)
            continue
        }
        out = out (out == "" ? "" : "\n") "        " case_names(i) ") " arm "; return ;;"
    }
    if (free != "")
        out = out (out == "" ? "" : "\n") "        " free ") return ;;"
    return out
}

END {
    if (program == "" || nopt == 0) {
        print "FromHelp.awk: no usage line or no options in the help text" > "/dev/stderr"
        exit 1
    }
    if (mode == "man") {
        values["@VERSION@"] = version
        values["@DATE@"] = date
        values["@DATADIR@"] = roff(datadir)
        values["@NAME@"] = roff(program)
        values["@SYNOPSIS@"] = man_synopsis()
        values["@DESCRIPTION@"] = roff(description)
        values["@OPTIONS@"] = man_options()
    } else if (mode == "bash") {
        values["@OPTIONS@"] = bash_options()
        values["@VALUE_CASES@"] = bash_cases()
        if (failed) exit 1
    } else {
        print "FromHelp.awk: mode must be man or bash" > "/dev/stderr"
        exit 1
    }
    for (l = 1; l <= ntemplate; l++) {
        line = template[l]
        for (key in values) {
            # Plain text replacement: no pattern or "&" meaning in the value,
            # and a value holding a key is not read again.
            done = ""
            while ((p = index(line, key)) > 0) {
                done = done substr(line, 1, p - 1) values[key]
                line = substr(line, p + length(key))
            }
            line = done line
        }
        print line
    }
}
