# The closing questions' three dialogues, for the desktop tests that answer them with real keys.
# Sourced. The caller defines run_dialogue NAME KEYS... -- EXPECTED_LINES... (the keys for each
# box in turn, one argument per box; then the message box lines the program must have traced),
# which ends with expect_boxes; closing_dialogues runs it for each dialogue.
T1="傻瓜式问题："
T2="傻瓜式问题"
Q1="老婆感动了吧！  ---最爱倪的老公 留 "
Q2="老婆真好啊！老公好幸福啊！那你打算爱我一辈子吗！"

# expect_boxes NAME PROGRAM LOG EXPECTED_LINES...: the program ends with 0, and its trace of
# message boxes is exactly the expected lines.
expect_boxes() {
    local name=$1 program=$2 log=$3
    shift 3
    wait_for_exit "$program" 20
    [ "$exit_status" = 0 ] || fail "$name: exit code $exit_status; $(cat "$log")"
    local expected actual
    expected=$(printf '%s\n' "$@")
    actual=$(grep '^message box' "$log" || true)
    [ "$actual" = "$expected" ] || fail "$name: the boxes were
$actual
instead of
$expected"
    echo "$name: PASS"
}

# closing_dialogues: No; Yes then No (Tab moves to No); Yes then Yes.
closing_dialogues() {
    run_dialogue no n Return -- \
        "message box: title \"$T1\" style 0x2004 text \"$Q1\"" "message box: answered 7" \
        "message box: title \"$T1\" style 0x2000 text \"老婆不爱我，伤心了。。。！\"" "message box: answered 1"
    run_dialogue yes-no y "Tab Return" Return -- \
        "message box: title \"$T1\" style 0x2004 text \"$Q1\"" "message box: answered 6" \
        "message box: title \"$T2\" style 0x2004 text \"$Q2\"" "message box: answered 7" \
        "message box: title \"$T1\" style 0x2000 text \"伤心了。。。！痛苦了！\"" "message box: answered 1"
    run_dialogue yes-yes Return y space -- \
        "message box: title \"$T1\" style 0x2004 text \"$Q1\"" "message box: answered 6" \
        "message box: title \"$T2\" style 0x2004 text \"$Q2\"" "message box: answered 6" \
        "message box: title \"$T2\" style 0x2000 text \"嗯！那咱俩就一辈子，不离不弃吧！\"" "message box: answered 1"
}
