function Fib(n: Integer): Integer;
begin
  if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2);
end;

function Loops(n: Integer): Integer;
var i, j, s: Integer;
begin
  s := 0;
  for i := 1 to n do
    for j := 1 to n do
      s := s + (i * j) mod 7;
  Result := s;
end;

function Appends(n: Integer): Integer;
var i: Integer; s: String;
begin
  s := '';
  for i := 1 to n do s := s + 'x';
  Result := s;
end;

function Nested(n, m: Integer): Integer;
var i, j, s: Integer;
begin
  s := 0;
  for i := 1 to n do
    for j := 1 to m do
      s := s + (i * j) mod 7;
  Result := s;
end;

function Collatz(n: Integer): Integer;
var k, x, steps: Integer;
begin
  steps := 0;
  for k := 1 to n do
  begin
    x := k;
    while x <> 1 do
    begin
      if x mod 2 = 0 then x := x div 2 else x := 3 * x + 1;
      steps := steps + 1;
    end;
  end;
  Result := steps;
end;

function Primes(n: Integer): Integer;
var k, d, count: Integer; prime: Boolean;
begin
  count := 0;
  for k := 2 to n do
  begin
    prime := True;
    d := 2;
    while (d * d <= k) and prime do
    begin
      if k mod d = 0 then prime := False;
      d := d + 1;
    end;
    if prime then count := count + 1;
  end;
  Result := count;
end;

function Gcds(n: Integer): Integer;
var i, j, a, b, t, s: Integer;
begin
  s := 0;
  for i := 1 to n do
    for j := 1 to n do
    begin
      a := i; b := j;
      repeat t := a mod b; a := b; b := t until b = 0;
      s := s + a;
    end;
  Result := s;
end;

function Series(n: Integer): Double;
var k: Integer; x: Double;
begin
  x := 0.0;
  for k := 1 to n do x := x + 1.0 / (k * k) - 0.5 * x / (k + 1);
  Result := x;
end;

function Picks(n: Integer): Integer;
var i, s: Integer;
begin
  s := 0;
  for i := n downto 1 do
    if (i mod 3 = 0) or (i mod 5 = 0) then s := s + i
    else if i > n - 10 then s := s - 1
    else s := s + i div 7 - (i - 1) div 7;
  Result := s;
end;

begin
end.
