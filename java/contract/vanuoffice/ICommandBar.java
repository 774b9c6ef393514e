package vanuoffice;

/**
 * A command bar as the Java application hands it to Vanu.dll (the result type of
 * {@code vuradizode.ICommandBars.Add} and {@code Item}). The library wraps it in a CommandBar
 * automation object and calls it through {@link vuradizode.ICommandBar}, which this
 * interface extends so that every command bar an implementation returns is one the library
 * can call. It adds nothing of its own.
 */
public interface ICommandBar extends vuradizode.ICommandBar {}
